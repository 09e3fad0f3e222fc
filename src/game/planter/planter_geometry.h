// Measuring and fitting planter pieces: the built-in boxes of the planter
// and garden meshes, a piece's horizontal footprint, the quarter-turn snap
// of an orientation, the local axis lying along a world axis, and the axis
// map that stretches one piece.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/entities/game_entity.h"
#include "game/planter/planter_catalogue.h"

namespace tessaloom::game {

struct PlanterBounds {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
};

std::optional<PlanterBounds> planter_mesh_bounds(std::string_view mesh);

// Corner i: bit 0 picks max x, bit 1 max y, bit 2 max z.
std::array<double, 3> pick_corner_triple(unsigned i, const PlanterBounds& box);

// The mesh box's corners under the entity's scale and orientation, without
// its position; zero for a mesh without a box.
PieceBox piece_footprint(const GameEntity& entity);

// Turns the orientation to the nearest quarter turn about z.
void snap_quarter_turn(GameEntity& entity);

// The local axis (0 x, 1 y, 2 z) lying within 0.95 of world axis w.
std::optional<std::uint8_t> local_axis_along(const GameEntity& entity, std::uint8_t w);

// Applies new = b·old + a along world axis w, scaling the piece when one
// of its local axes lies along w and only moving it otherwise.
void stretch_piece(PlanterPiece& piece, std::uint8_t w, double a, double b, bool keep_face, double sign);

// An axis map new = scale·old + offset.
struct AxisMap {
  double offset = 0.0;
  double scale = 1.0;
};

// The map carrying [lo, hi] onto [low, high]; the identity when the span
// is empty or the map wouldn't be finite, so a piece without length keeps
// its shape instead of getting an infinite scale.
AxisMap span_map(double lo, double hi, double low, double high);

}  // namespace tessaloom::game
