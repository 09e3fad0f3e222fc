/*
 * Sorts a level's solid blocks into a floor grid and a wall grid and writes them as entities.
 * grid_cell_sets makes the split, write_grids makes the entities and returns their indices, and
 * finish_grids uses those indices to set the last fields.
 */
#include "game/conversion/level_grids.h"

#include <algorithm>
#include <iterator>

#include "game/conversion/field_writers.h"

namespace tessaloom::game {

namespace {

constexpr Vec3 kFloorGridTint = {0.22454901039600372, 0.19678498804569244, 0.1780419796705246};

bool shows_top_only(std::uint8_t variant) { return variant == levels::kPlanterWall || variant == 12; }

}  // namespace

// For a run from 0 to 3, a look that shows only its top is pieced at z 2, and not at all when
// covered. Other looks are pieced at 0, 1 and 2.
bool run_height_is_pieced(const BuildWallRun& run, std::int64_t z) {
  if (shows_top_only(run.variant)) return !run.covered && z == run.top - 1;
  return run.bottom <= z && z < run.top;
}

GridCellSets grid_cell_sets(const LevelCells& cells) {
  std::set<GridCell> unpieced;
  for (const BuildWallRun& run : cells.wall_runs) {
    for (std::int64_t z = run.bottom; z < run.top; ++z) {
      if (!run_height_is_pieced(run, z)) unpieced.insert({run.x, run.y, z});
    }
  }
  GridCellSets sets;
  std::set<GridCell> solid = cells.floor_cells;
  solid.insert(unpieced.begin(), unpieced.end());
  // set_difference needs both inputs sorted alike, which std::set gives. Exposed beach blocks
  // leave the floor grid here and start the wall grid below.
  std::set_difference(solid.begin(), solid.end(), cells.exposed_beach_cells.begin(),
                      cells.exposed_beach_cells.end(), std::inserter(sets.floor_grid, sets.floor_grid.end()));
  sets.wall_grid = cells.exposed_beach_cells;
  std::set_difference(cells.wall_cells.begin(), cells.wall_cells.end(), unpieced.begin(), unpieced.end(),
                      std::inserter(sets.wall_grid, sets.wall_grid.end()));
  return sets;
}

Result<GridEntities> write_grids(EntityBuilder& builder, const GridCellSets& sets) {
  auto floor = write_grid_walls(builder, "floor", sets.floor_grid);
  if (!floor) return floor.error();
  GridEntities grids{*floor, std::nullopt};
  if (sets.wall_grid.empty()) {
    // Uses up the wall grid's id, so later entities get the same ids with or without one.
    auto id = next_entity_id(builder);
    if (!id) return id.error();
    return grids;
  }
  auto wall = write_grid_walls(builder, "wall", sets.wall_grid);
  if (!wall) return wall.error();
  grids.wall_grid = *wall;
  return grids;
}

void finish_grids(EntityBuilder& builder, const GridEntities& grids) {
  write_tint(builder.entities[grids.floor_grid], "tint_color_a", kFloorGridTint);
  if (!grids.wall_grid) return;
  GameEntity& wall = builder.entities[*grids.wall_grid];
  // Sets bit 0 and keeps the other bits: 8 becomes 9, and 9 stays 9.
  const Int128 flags = entity_property_int(wall, "entity_flags") | 1;
  wall.properties.insert_or_assign("entity_flags", int_value(flags));
}

}  // namespace tessaloom::game
