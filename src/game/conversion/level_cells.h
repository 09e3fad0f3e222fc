// The working sets the level build derives from a level's slabs before it
// makes any entity, in the game's coordinates: x east, y north (row 0 is the
// highest y), and a block of a slab with top t at z = t - 1.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "game/conversion/grid_walls.h"
#include "levels/content.h"

namespace tessaloom::game {

struct BuildWallRun {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t bottom = 0;  // signed: a run from top 0 starts at -1
  std::int64_t top = 0;     // the run covers bottom <= z < top
  std::uint8_t variant = 0;
  bool covered = false;
  friend bool operator==(const BuildWallRun&, const BuildWallRun&) = default;
};

struct BuildTop {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;  // the height of the top surface
  levels::BlockCategory category = levels::BlockCategory::Floor;
  std::uint8_t variant = 0;
  friend bool operator==(const BuildTop&, const BuildTop&) = default;
};

struct LevelCells {
  std::set<GridCell> wall_cells;
  std::set<GridCell> floor_cells;  // floors and beaches
  std::vector<BuildWallRun> wall_runs;
  std::vector<BuildTop> exposed_tops;
  std::set<GridCell> exposed_beach_cells;  // the block under a beach top
  // The highest top of a slab holding a block; 0 without one.
  std::int64_t highest_block_top = 0;
  std::int64_t level_height = 2;
  double middle_height = 0.0;
};

LevelCells level_cells(const levels::LevelContent& level);

}  // namespace tessaloom::game
