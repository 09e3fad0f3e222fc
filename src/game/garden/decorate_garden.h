// One marble floor cell dressed as a walled garden: a marble tile turned to
// the cell's open sides, then the plants and objects of a template cell
// whose walls match, turned to fit.
#pragma once

#include <cstdint>
#include <vector>

#include "game/conversion/place_pieces.h"
#include "game/conversion/theme_builders.h"
#include "game/garden/garden_pieces.h"

namespace tessaloom::game {

// The open and walled masks use the side and corner bits; `open_corners` is
// read only when no side is open. Placements are appended: the tile, then
// the decorations kept, in template order.
void decorate_garden(const GardenCatalogue& catalogue, std::int64_t x, std::int64_t y, std::uint8_t open_sides,
                     std::uint8_t open_corners, std::uint8_t walled_sides, std::uint8_t walled_corners,
                     const LayerCellSet& wall_cells, const CellTest& decoration_allowed, std::vector<Placement>& out);

}  // namespace tessaloom::game
