// Views of a level's blocks derived from its slabs: what a code stands for,
// what stands at a spot, each cell's stack, and the exposed tops and wall runs
// that the level conversion builds its floors and walls from.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "levels/content.h"

namespace tessaloom::levels {

// The look of a slab character: the 19 codes and the legacy `G` (planter);
// any other character, the space included, has none.
std::optional<BlockLook> look_of_code(char32_t code);

// The first code of the look in table order (`G`'s look gives `H`).
char canonical_code(BlockLook look);

// The look at character x of row y of the first slab whose top is `top`.
std::optional<BlockLook> block_look_at(const LevelContent& content, std::uint32_t x, std::uint32_t y,
                                       std::uint32_t top);

// One stack per cell, cell (x, y) at y * columns + x. Rows and characters
// beyond the level's size are ignored. A size beyond the level bounds (more
// than 99 each way) gives no stacks rather than a huge allocation.
std::vector<CellStack> level_cells_by_row(const LevelContent& content);

// Floor and beach blocks with no block directly above, by y, x, top.
std::vector<ExposedTop> exposed_tops(const LevelContent& content);

// Stacks of consecutive walls of one kind per cell, in cell order.
std::vector<WallRun> wall_runs(const LevelContent& content);

}  // namespace tessaloom::levels
