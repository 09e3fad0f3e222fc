// Which of the game's own entities stands for each object kind and colour:
// the game level that holds it, its entity type and mesh, and the textures
// the level's files must carry for it; and the test that finds it among a
// game level's entities.
#pragma once

#include <compare>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/entities/game_entity.h"
#include "levels/content.h"

namespace tessaloom::game {

struct ObjectTemplate {
  std::string_view entity_type;
  std::string_view level;
  std::string_view mesh;
  std::span<const std::string_view> textures;
};

struct TemplateKey {
  std::optional<levels::ObjectColor> color;
  levels::GameObjectKind kind = levels::GameObjectKind::Door;
  friend auto operator<=>(const TemplateKey&, const TemplateKey&) = default;
};

// The template of a kind and colour; none for current, which belongs to the
// water and has no entity.
std::optional<ObjectTemplate> object_template(std::optional<levels::ObjectColor> color, levels::GameObjectKind kind);

// Every key that has a template, 58 in all: kinds in the game's reading
// order (switch before the gates), a kind with colours once per allowed
// colour, any other kind once with no colour.
std::vector<TemplateKey> template_keys();

// The game levels those templates come from, each once, in order of first
// appearance over template_keys.
std::vector<std::string_view> template_levels();

// The first entity of the template's type and mesh decides: it is the
// template when the kind's test holds, else there is none (later entities
// aren't tried).
const GameEntity* entity_matches_template(std::optional<levels::ObjectColor> color, levels::GameObjectKind kind,
                                          std::span<const GameEntity> entities);

// The kind tests entity_matches_template uses for gates, switches and doors.
bool gate_matches(const GameEntity& entity, std::optional<levels::ObjectColor> color, levels::GameObjectKind kind);
bool gate_flavor_matches(const GameEntity& entity, std::optional<levels::ObjectColor> color,
                         levels::GameObjectKind kind);
bool tint_matches_color(std::optional<levels::ObjectColor> color, levels::GameObjectKind kind,
                        const GameEntity& entity);

}  // namespace tessaloom::game
