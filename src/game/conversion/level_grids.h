// The two grid entities that tell the game which cells are solid: the floor
// grid holds floors and the wall blocks that get no pieces of their own, the
// wall grid the pieced wall blocks and the blocks under beach tops.
#pragma once

#include <cstddef>
#include <optional>
#include <set>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

// The heights of a run that get pieces: planters and quarries show only an
// uncovered top block, every other look each block.
bool run_height_is_pieced(const BuildWallRun& run, std::int64_t z);

struct GridCellSets {
  std::set<GridCell> floor_grid;
  std::set<GridCell> wall_grid;
};

GridCellSets grid_cell_sets(const LevelCells& cells);

struct GridEntities {
  std::size_t floor_grid = 0;
  std::optional<std::size_t> wall_grid;  // none without wall grid cells
};

// The floor grid, then the wall grid or, without one, its id.
Result<GridEntities> write_grids(EntityBuilder& builder, const GridCellSets& sets);

// Done after the ocean: the floor grid's tint and the wall grid's flag.
void finish_grids(EntityBuilder& builder, const GridEntities& grids);

}  // namespace tessaloom::game
