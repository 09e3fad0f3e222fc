/*
 * Collects what level builds copy from the game's own levels: a file header, lighting and level
 * entities, object templates, theme catalogues and base texture and mesh lists. The levels are
 * first read into maps that last only for the call, then each step picks its entities from them. A
 * required level or template that is absent ends the call with an error, while an object or island
 * level that can't be read is left out.
 */
#include "game/deploy/gather_templates.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "game/beach/island_pieces.h"
#include "game/deploy/game_levels.h"
#include "game/garden/garden_pieces.h"
#include "game/planter/planter_pieces.h"
#include "game/objects/object_templates.h"
#include "game/quarry/quarry_pieces.h"
#include "game/theme/catalogue_themes.h"

namespace tessaloom::game::deploy {
namespace {

// Puts the first entity of each wanted type in, in the level's order.
void take_first_of_types(const GameLevel& level, std::span<const std::string_view> types, EntityTemplates& into) {
  for (const GameEntity& entity : level.entities) {
    const std::string& type = entity.type_name.str();
    // What the map already holds stays, so a level's second Guy changes nothing.
    if (into.count(type)) continue;
    for (const std::string_view wanted : types) {
      if (type == wanted) {
        into.emplace(type, entity);
        break;
      }
    }
  }
}

// A Wall_Set with a tint and bit 0 of its flags clear is a grid template:
// the floor when it is one cell deep, the wall otherwise.
void take_grid_and_ocean(const GameLevel& level, EntityTemplates& into) {
  for (const GameEntity& entity : level.entities) {
    if (entity.type_name == "Wall_Set") {
      // Only the presence of the tint counts; its value isn't looked at.
      if (!entity_property(entity, "tint_color_a.x")) continue;
      if ((entity_property_int(entity, "entity_flags") & 1) != 0) continue;
      // Depth 1 gives the floor, while 0, 2 and 3 all give the wall. The two keys fill
      // independently, so their order in the level doesn't matter.
      const char* key = entity_property_int(entity, "wall_data.dimensions.z") == 1 ? "floor" : "wall";
      if (!into.count(key)) into.emplace(key, entity);
    } else if (entity.type_name == "Ocean_Map") {
      if (!into.count("Ocean_Map")) into.emplace("Ocean_Map", entity);
    }
  }
}

}  // namespace

Result<GatheredTemplates> gather_templates(const EntitySchema& schema, const PackageIndex& original) {
  GatheredTemplates out;
  // This goes first so that a package with no entities file says the game has no levels, not that
  // one level is missing.
  auto header = read_template_header(schema, original);
  if (!header) return header.error();
  out.header = std::move(*header);

  std::map<std::string, GameLevel, std::less<>> required;
  for (const char* name : {"heroes1_1", "catching_up_v0", "heroes1_18", "buff_explorer", "double_the_fun"}) {
    auto level = read_game_level(schema, original, name);
    if (!level) return level.error();
    required.emplace(name, std::move(*level));
  }
  std::map<std::string, GameLevel, std::less<>> object_levels;
  for (const std::string_view name : template_levels()) {
    // Any reading error drops the level here, and the object templates it would have supplied are
    // then left out below.
    if (auto level = read_game_level(schema, original, name))
      object_levels.emplace(std::string(name), std::move(*level));
  }
  std::map<std::string, GameLevel, std::less<>> island_levels;
  for (const std::string_view name : kIslandLevels) {
    if (auto level = read_game_level(schema, original, name))
      island_levels.emplace(std::string(name), std::move(*level));
  }

  BuildContext& build = out.build;
  const GameLevel& heroes1_1 = required.at("heroes1_1");
  const GameLevel& catching_up = required.at("catching_up_v0");
  const GameLevel& heroes1_18 = required.at("heroes1_18");

  constexpr std::array<std::string_view, 5> kLighting = {"Camera_Control", "Sun", "Sky", "Wind", "Fog"};
  take_first_of_types(heroes1_18, kLighting, build.named_templates);
  // Wind and Fog are copied when heroes1_18 has them, but lighting does without them.
  for (const char* needed : {"Camera_Control", "Sun", "Sky"}) {
    if (!build.named_templates.count(needed))
      return error(fmt::format("the game's levels have changed: no {} to light levels with", needed));
  }

  constexpr std::array<std::string_view, 8> kLevelTypes = {
      "Settings", "Camera_Control", "Sun", "Sky", "Wind", "Fog", "Guy", "Door"};
  take_first_of_types(heroes1_1, kLevelTypes, build.level_templates);
  take_grid_and_ocean(catching_up, build.level_templates);
  // Door is the one wanted type that may be absent. The floor, wall and Ocean_Map come from
  // catching_up_v0, the rest from heroes1_1.
  for (const char* needed :
       {"Settings", "Camera_Control", "Sun", "Sky", "Wind", "Fog", "Guy", "floor", "wall", "Ocean_Map"}) {
    if (!build.level_templates.count(needed))
      return error(fmt::format("the game's levels have changed: no {} to build levels from", needed));
  }

  // A key gets no entry when it has no source, when its level wasn't read or when no entity there
  // matches; none of these is an error.
  for (const TemplateKey& key : template_keys()) {
    const auto source = object_template(key.color, key.kind);
    if (!source) continue;
    const auto level = object_levels.find(source->level);
    if (level == object_levels.end()) continue;
    if (const GameEntity* found = entity_matches_template(key.color, key.kind, level->second.entities))
      build.object_templates.emplace(key, *found);
  }

  ThemeCatalogues catalogues;
  auto garden = garden_pieces(heroes1_18.entities, heroes1_18.textures, heroes1_18.meshes);
  if (!garden) return garden.error();
  catalogues.garden = std::move(*garden);
  const GameLevel& buff_explorer = required.at("buff_explorer");
  auto planter = planter_pieces(buff_explorer.entities, buff_explorer.textures, buff_explorer.meshes);
  if (!planter) return planter.error();
  catalogues.planter = std::move(*planter);
  const GameLevel& double_the_fun = required.at("double_the_fun");
  auto quarry = quarry_pieces(double_the_fun.entities, double_the_fun.textures, double_the_fun.meshes);
  if (!quarry) return quarry.error();
  catalogues.quarry = std::move(*quarry);
  // The result is stored unchecked, unlike the three above, and a failure shows later through
  // island_error().
  catalogues.islands = island_pieces(island_levels);
  out.themes = std::make_shared<const CatalogueThemes>(std::move(catalogues));
  // Moving or copying the result leaves the shared object at its address, so this pointer holds
  // for as long as some copy of out.themes does.
  build.themes = out.themes.get();

  build.base_textures = heroes1_1.textures;
  build.base_meshes = heroes1_1.meshes;
  // Only the textures of catching_up_v0 are kept; its mesh list isn't used.
  build.ocean_textures = catching_up.textures;
  return out;
}

}  // namespace tessaloom::game::deploy
