#include "game/conversion/level_build.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/conversion/height_layers.h"
#include "game/conversion/level_camera.h"
#include "game/conversion/level_cells.h"
#include "game/conversion/level_floors.h"
#include "game/conversion/level_grids.h"
#include "game/conversion/level_lighting.h"
#include "game/conversion/level_objects.h"
#include "game/conversion/level_ocean.h"
#include "game/conversion/level_refusals.h"
#include "game/conversion/level_walls.h"

namespace tessaloom::game {

namespace {

// A failed step is the builder running out of ids or an internal error; the
// first is worded for the user, as an extreme but valid level gets there.
BuildError step_failure(const EntityBuilder& builder, const levels::LevelContent& level, const Error& failure) {
  if (builder.id_counter >= builder.id_limit) {
    return BuildFailed{fmt::format("{} is too big for the game: more than {} entities", level.id, builder.id_limit)};
  }
  return BuildFailed{failure.text};
}

// The catalogues' own texture lists for the theme pieces placed, then the
// island ground of every beach variant met, variants and their levels in
// ascending order so that the list comes out the same every time.
void add_theme_textures(const ThemeBuilders* themes, const ThemeRecords& records,
                        std::vector<std::string>& textures) {
  if (themes == nullptr) return;
  const auto append = [&](const std::vector<std::string>& more) {
    textures.insert(textures.end(), more.begin(), more.end());
  };
  if (records.garden_dressed) append(themes->garden_textures());
  if (records.planters_built) append(themes->planter_textures());
  if (records.quarries_built) append(themes->quarry_textures());
  if (themes->island_error()) return;
  for (const auto& [variant, levels] : records.beach_levels) append(themes->island_ground_textures(variant, levels));
}

std::vector<std::string> mesh_list(const BuildContext& context, const std::vector<GameEntity>& entities) {
  std::vector<std::string> meshes = context.base_meshes;
  for (const GameEntity& entity : entities) {
    const PropertyValue* mesh = entity_property(entity, "mesh");
    if (mesh != nullptr && variant_of(*mesh) == PropertyVariant::Str) {
      meshes.push_back(std::get<std::string>(mesh->value));
    }
  }
  std::sort(meshes.begin(), meshes.end());
  meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
  return meshes;
}

}  // namespace

std::uint64_t level_seed(std::string_view id) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : id) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

BuildOutcome build_level_entities(const levels::LevelContent& level, const BuildContext& context) {
  if (auto refusal = hero_and_template_refusal(level, context)) return *refusal;
  const LevelCells cells = level_cells(level);
  if (auto refusal = island_refusal(cells, context)) return *refusal;

  EntityBuilder builder;
  builder.level_templates = &context.level_templates;
  builder.named_templates = &context.named_templates;
  builder.use_named_templates = true;
  builder.id_limit = context.entity_limit;
  std::vector<std::string> textures = context.base_textures;

  if (auto done = write_settings(builder, level, cells); !done) return step_failure(builder, level, done.error());
  const CameraPlacement camera = camera_placement(level, cells);
  if (auto done = write_camera(builder, camera); !done) return step_failure(builder, level, done.error());
  if (auto done = write_sun_sky_wind(builder, level); !done) return step_failure(builder, level, done.error());
  if (auto done = write_fog(builder, level); !done) return step_failure(builder, level, done.error());
  auto grids = write_grids(builder, grid_cell_sets(cells));
  if (!grids) return step_failure(builder, level, grids.error());
  if (auto done = write_objects(builder, level, cells, context, level_seed(level.id), textures); !done) {
    return step_failure(builder, level, done.error());
  }
  if (level.empty == levels::EmptyLook::Water) {
    if (auto done = write_ocean(builder, level, camera, context.ocean_textures, textures); !done) {
      return step_failure(builder, level, done.error());
    }
  }
  finish_grids(builder, *grids);

  const HeightLayers layers = height_layers(cells);
  ThemeRecords records;
  if (auto done = write_floors(builder, level, cells, layers, context.themes, records, textures); !done) {
    return step_failure(builder, level, done.error());
  }
  if (auto done = write_walls(builder, layers, context.themes, records, textures); !done) {
    return step_failure(builder, level, done.error());
  }
  add_theme_textures(context.themes, records, textures);

  BuiltLevel built;
  built.meshes = mesh_list(context, builder.entities);
  built.entities = std::move(builder.entities);
  built.textures = std::move(textures);
  return built;
}

}  // namespace tessaloom::game
