// Fitting a planter cell of the game's level to a clean cell: which sides
// its walls line, the walls' outer faces pushed to 0.55 (trims 0.45), the
// wall, trim and corner runs stretched to the cell's edges, and the hedges
// and fields stretched to the walls or the neighbouring planters.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "game/planter/planter_catalogue.h"
#include "game/planter/planter_geometry.h"

namespace tessaloom::game {

// How far the piece reaches toward side s from the cell centre.
double reach(const PlanterPiece& piece, std::uint8_t s);

// The spans along side s covered by the cell's planter walls that reach
// 0.4 toward it, clipped to the cell, sorted by start.
std::vector<std::pair<double, double>> side_intervals(const PlanterCell& cell, std::uint8_t s);

// The length of [−0.5, 0.5] the sorted spans cover.
double covered_length(const std::vector<std::pair<double, double>>& spans);

// The x and y maps carrying a lined side's outer face (at reach[s]) to
// ±0.55 and an unlined side's cell edge staying at ±0.5.
std::array<AxisMap, 2> lined_side_maps(std::uint8_t lined, const std::array<double, 4>& reach);

// Sets neighbours and lined and fits the pieces in place.
void fit_planter_cell(PlanterCell& cell, const PlanterCellSet& planter_cells);

// Stretches the side-less hedges, then the plowed fields, on x, then y.
void fit_fill_pieces(PlanterCell& cell);

// The fill-only cells of the run ends lined on their other three sides.
std::vector<PlanterCell> end_cell_fill(const std::vector<PlanterCell>& cells);

bool is_planter_wall(const PlanterPiece& piece);
bool is_wall_1m(const PlanterPiece& piece);
bool is_corner_piece(const PlanterPiece& piece);
bool is_trim(const PlanterPiece& piece);

}  // namespace tessaloom::game
