// One quarry wall cell: a stone block stretched to meet its quarry
// neighbours, then the ruins, loose blocks and plants of a template cell
// whose walls resemble the cell's, turned to fit.
#pragma once

#include <cstdint>
#include <vector>

#include "game/conversion/place_pieces.h"
#include "game/conversion/theme_builders.h"
#include "game/quarry/quarry_pieces.h"

namespace tessaloom::game {

// The candidates of a level cell walled on the sides of `m`, in the first
// tier that has any, then only those with a fitting block when some have.
std::vector<QuarryCandidate> quarry_candidates(const QuarryCatalogue& catalogue, unsigned m);

// Fills the catalogue's by_mask lists; quarry_pieces does it.
void index_quarry_cells(QuarryCatalogue& catalogue);

// Appends the block (never turned), then the decorations that fit, turned.
void build_quarry(const QuarryCatalogue& catalogue, std::int64_t x, std::int64_t y, const LayerCellSet& quarry_cells,
                  std::vector<Placement>& out);

}  // namespace tessaloom::game
