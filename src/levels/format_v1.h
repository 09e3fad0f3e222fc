// Format 1, the earlier level shape: a grid of empty, floor and wall cells
// with optional letter grids for floor and wall kinds, and objects without a
// height. It is still read, and upgraded to format 2 on the way in; nothing
// writes it.
#pragma once

#include <cstdint>
#include <optional>

#include "common/result.h"
#include "levels/content.h"

namespace tessaloom::levels {

// The floor letter of cell (x, y), or none when there are no floor letters,
// no such row or character, or the character is not `c`, `m` or `p`.
std::optional<FloorKind> floor_letter_at(const LevelContentV1& content, std::uint32_t x, std::uint32_t y);

// The level in format 2, not yet validated: the grids must fit, and a lily
// pad or a current can't be upgraded.
Result<LevelContent> upgrade_level_content(LevelContentV1 content);

}  // namespace tessaloom::levels
