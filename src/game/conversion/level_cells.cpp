/*
 * Turns a level's text slabs into the cell sets, wall runs and tops that the level build works
 * from. The block pass sorts each known code into wall or floor cells and finds the highest filled
 * slab. The runs and exposed tops come from the levels library and are flipped into the same y
 * direction as the cells. The heights come last, since they depend on the block pass, the tops and
 * the objects.
 */
#include "game/conversion/level_cells.h"

#include <algorithm>
#include <limits>

#include "levels/block_views.h"

namespace tessaloom::game {

namespace {

// With 4 rows, row 0 gives y 3 and row 3 gives y 0. The count is widened to signed before the
// subtraction, so it can't wrap below zero.
std::int64_t mirrored(const levels::LevelContent& level, std::int64_t row) {
  return static_cast<std::int64_t>(level.size.rows) - 1 - row;
}

}  // namespace

LevelCells level_cells(const levels::LevelContent& level) {
  LevelCells cells;
  for (const levels::Slab& slab : level.blocks) {
    bool holds_block = false;
    // Signed before the subtraction, so a slab with top 0 gives z -1.
    const std::int64_t z = static_cast<std::int64_t>(slab.top) - 1;
    for (std::size_t r = 0; r < slab.rows.size(); ++r) {
      const std::string& row = slab.rows[r];
      for (std::size_t c = 0; c < row.size(); ++c) {
        const auto look = levels::look_of_code(static_cast<unsigned char>(row[c]));
        if (!look) continue;
        holds_block = true;
        const GridCell cell{static_cast<std::int64_t>(c), mirrored(level, static_cast<std::int64_t>(r)), z};
        if (look->category == levels::BlockCategory::Wall) {
          cells.wall_cells.insert(cell);
        } else {
          cells.floor_cells.insert(cell);
        }
      }
    }
    // A slab with no known code doesn't raise the height, whatever its top.
    if (holds_block) cells.highest_block_top = std::max<std::int64_t>(cells.highest_block_top, slab.top);
  }

  for (const levels::WallRun& run : levels::wall_runs(level)) {
    cells.wall_runs.push_back({run.x, mirrored(level, run.y), run.base, run.top, run.variant, run.covered});
  }

  std::int64_t lowest_top = std::numeric_limits<std::int64_t>::max();
  std::int64_t highest_top = std::numeric_limits<std::int64_t>::min();
  for (const levels::ExposedTop& top : levels::exposed_tops(level)) {
    const auto category = top.beach ? levels::BlockCategory::Beach : levels::BlockCategory::Floor;
    const BuildTop built{top.x, mirrored(level, top.y), top.top, category, top.variant};
    cells.exposed_tops.push_back(built);
    if (top.beach) cells.exposed_beach_cells.insert({built.x, built.y, built.z - 1});
    lowest_top = std::min(lowest_top, built.z);
    highest_top = std::max(highest_top, built.z);
  }

  // Tops at 1 and 4 give 5 from the blocks, then 4 + 2 = 6 from the tops, with the middle at 2.5.
  // The two extremes still hold their start values when there are no tops, so they are read only
  // behind the check.
  std::int64_t height = std::max<std::int64_t>(2, cells.highest_block_top + 1);
  if (!cells.exposed_tops.empty()) {
    height = std::max(height, highest_top + 2);
    cells.middle_height = static_cast<double>(lowest_top + highest_top) / 2.0;
  }
  for (const levels::LevelObject& object : level.objects) {
    height = std::max(height, static_cast<std::int64_t>(object.z) + 2);
  }
  cells.level_height = height;
  return cells;
}

}  // namespace tessaloom::game
