// Grid entities: one Wall_Set-like entity whose bit set marks a set of cells
// inside their bounding box.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "game/conversion/entity_builder.h"

namespace tessaloom::game {

struct GridCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  friend auto operator<=>(const GridCell&, const GridCell&) = default;
};

using PlanCell = std::pair<std::int64_t, std::int64_t>;  // (x, y)

// A new `type_name` entity (floor or wall) at the cells' lowest corner, its
// copied wall_data replaced by the extents, the bits (x fastest, then y,
// then z; bit i in word i div 64, least significant first) and the bit
// count. No cells give one cell's extent at (0, 0, 0) with no bit set.
Result<std::size_t> write_grid_walls(EntityBuilder& builder, std::string_view type_name,
                                     const std::set<GridCell>& cells);

// The cells whose look code is `code`, with codes 0 to 7 (the tech tints)
// counted as 10.
std::set<PlanCell> cells_of_wall_look(const std::map<PlanCell, std::uint8_t>& looks, std::uint8_t code);

}  // namespace tessaloom::game
