// One beach cell: a flat island core sized to the cell and its land
// neighbours, a rock column under an open side, and an island top whose
// shore pieces face the open sides, turned to fit and varied from cell to
// cell; and the ground textures a level's beaches need.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/beach/island_pieces.h"
#include "game/conversion/place_pieces.h"
#include "game/conversion/theme_builders.h"

namespace tessaloom::game {

// The tints of every tinted beach placement of a variant.
struct BeachTints {
  Vec3 a, b;
};
BeachTints beach_tints(std::uint8_t variant);

// `is_land` answers for cells of the same layer; `chosen` is the layer's
// record of the top chosen at each cell, read and updated.
BeachOutcome build_beach(const IslandCatalogue& catalogue, std::uint8_t variant, std::int64_t x, std::int64_t y,
                         const CellTest& is_land, bool allow_deep, ChosenTops& chosen, std::vector<Placement>& out);

// The variant's ten base names, then the textures of each used template
// level, repeats kept.
std::vector<std::string> island_ground_textures(const IslandCatalogue& catalogue, std::uint8_t variant,
                                                const std::set<std::size_t>& used_levels);

}  // namespace tessaloom::game
