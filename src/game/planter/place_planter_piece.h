// Turning one catalogue planter piece into one placement in a level cell:
// the cell's fill maps on hedges and fields, trims turned to face outward,
// the offset turned into the cell, and vine flowers tinted by position.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/conversion/place_pieces.h"
#include "game/planter/planter_catalogue.h"
#include "game/planter/planter_geometry.h"

namespace tessaloom::game {

struct TintPair {
  Vec3 tint_a{};
  Vec3 tint_b{};
};

// Four groups of flower tints; the pick depends on each group's length.
using FlowerTints = std::array<std::vector<TintPair>, 4>;
const FlowerTints& builtin_flower_tints();

struct FillRecord {
  std::string_view prefix;
  AxisMap x_map;
  AxisMap y_map;
};

struct FillContext {
  std::array<FillRecord, 2> records{{{kHedgePrefix, {}, {}}, {kFieldPrefix, {}, {}}}};
  std::uint64_t flower_counter = 0;
  std::int64_t x = 0, y = 0;
  double fx = 0.0, fy = 0.0;
  const FlowerTints* tints = nullptr;  // the built-in table when null
};

// The tint pair of a unit u in [0, 1): group floor(4u), then the entry
// from the fraction left.
const TintPair& tint_for_unit(const FlowerTints& tints, double u);

// The tint pair a flower with counter n at (x, y) gets.
const TintPair& flower_tint(const FlowerTints& tints, std::int64_t x, std::int64_t y, std::uint64_t n);

void place_planter_piece(FillContext& context, const PlanterPiece& piece, std::uint8_t turns, bool trim_check,
                         std::uint8_t side, std::vector<Placement>& out);

}  // namespace tessaloom::game
