// The planter walls of one level cell: a fitted catalogue cell whose
// neighbourhood matches, turned by quarter turns, its open sides closed
// with straight sides, outer corners added, and walls and trims extended
// around inner corners. Every choice follows from the cell's position.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game/conversion/place_pieces.h"
#include "game/conversion/theme_builders.h"
#include "game/planter/place_planter_piece.h"
#include "game/planter/planter_catalogue.h"

namespace tessaloom::game {

// Catalogue cells whose neighbours (and, with_lined, lined sides) turned
// by r match, for r = 0 only or all four turns.
std::vector<std::pair<const PlanterCell*, std::uint8_t>> matching_cells(const std::vector<PlanterCell>& cells,
                                                                         std::uint8_t nb, std::uint8_t want,
                                                                         bool with_lined, bool any_turn);

// The inner-corner code of a cell, read as a side mask by the fill maps.
std::uint8_t inner_corner_bits(std::int64_t x, std::int64_t y, const LayerCellSet& planter_cells);

// The map of a cell's fill pieces with `prefix` on axis a.
AxisMap planter_fill_anchor(const PlanterCell& cell, std::string_view prefix, std::uint8_t axis, std::uint8_t own,
                            std::uint8_t neighbour_bits);

void build_planter_walls(const PlanterCatalogue& catalogue, std::int64_t x, std::int64_t y,
                         const LayerCellSet& planter_cells, std::vector<Placement>& out,
                         const FlowerTints& tints = builtin_flower_tints());

}  // namespace tessaloom::game
