// One level into the game's entities: the only entry of the level
// conversion. Everything it makes is a copy of one of the game's own
// entities; every choice is a hash of a cell position and the level's seed,
// so the same level and context always give the same result.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/conversion/entity_builder.h"
#include "game/conversion/theme_builders.h"
#include "game/entities/game_entity.h"
#include "game/objects/object_templates.h"
#include "game/objects/variant_catalogues.h"
#include "levels/content.h"

namespace tessaloom::game {

using ObjectTemplates = std::map<TemplateKey, GameEntity>;

// What deployment gathers once per run; the build only reads it.
struct BuildContext {
  std::vector<std::string> base_textures;
  std::vector<std::string> base_meshes;
  std::vector<std::string> ocean_textures;
  EntityTemplates level_templates;
  EntityTemplates named_templates;
  ObjectTemplates object_templates;
  // The look catalogues of boulders, crystals, bushes and skipping stones;
  // null members stand for the built-in tables.
  VariantCatalogues variant_catalogues;
  // Borrowed; null when deployment has none (then no level may need them).
  const ThemeBuilders* themes = nullptr;
  // How many entity numbers a level may use up; tests lower it.
  std::uint32_t entity_limit = kEntityCounterLimit;
};

struct BuiltLevel {
  std::vector<GameEntity> entities;  // creation order, ids set
  std::vector<std::string> textures;  // with repeats
  std::vector<std::string> meshes;    // byte order, each once
};

struct NoHero {
  friend bool operator==(const NoHero&, const NoHero&) = default;
};
struct NoTemplate {
  TemplateKey key;
  friend bool operator==(const NoTemplate&, const NoTemplate&) = default;
};
// The island collector's text, or a text for what deployment should have
// made impossible (a missing level template, too many entities).
struct BuildFailed {
  std::string text;
  friend bool operator==(const BuildFailed&, const BuildFailed&) = default;
};
using BuildError = std::variant<NoHero, NoTemplate, BuildFailed>;

// Either the built level or why there is none.
using BuildOutcome = std::variant<BuiltLevel, BuildError>;

// FNV-1a 64 over the id's bytes: the seed of the objects' random choices.
std::uint64_t level_seed(std::string_view id);

BuildOutcome build_level_entities(const levels::LevelContent& level, const BuildContext& context);

}  // namespace tessaloom::game
