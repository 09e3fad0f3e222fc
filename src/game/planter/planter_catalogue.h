// The planter catalogue: the planter cells of the game's greenhouse level,
// each with its pieces fitted to a clean cell, the straight sides of its
// straight runs, an outer-corner piece and a wall-and-trim extension pair.
// Placements made from it point at its templates, so it outlives them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/entities/game_entity.h"

namespace tessaloom::game {

// Min x, min y, max x, max y.
using PieceBox = std::array<double, 4>;

struct PlanterPiece {
  GameEntity template_entity;  // without its place; walls and trims snapped to a quarter turn
  double offset_x = 0.0, offset_y = 0.0;  // from the cell centre
  double z = 0.0;
  PieceBox box{};  // footprint plus offset, from the cell centre
  std::optional<std::uint8_t> side;  // walls, trims and vine walls only
};

struct PlanterCell {
  std::vector<PlanterPiece> pieces;
  std::int64_t x = 0, y = 0;
  std::uint8_t neighbours = 0;  // sides whose neighbour is a planter cell
  std::uint8_t lined = 0;       // sides lined by planter walls
};

struct StraightSide {
  std::vector<PlanterPiece> pieces;
  std::uint8_t side = 0;
};

struct PlanterCorner {
  PlanterPiece piece;
  std::uint8_t quadrant = 0;  // 0 +x+y, 1 −x+y, 2 −x−y, 3 +x−y
};

// A straight wall, then a trim, reaching past the cell's low (or high) edge.
struct TrimPair {
  std::vector<PlanterPiece> low;
  std::vector<PlanterPiece> high;
  std::uint8_t side = 0;
};

struct PlanterCatalogue {
  std::vector<PlanterCell> cells;  // by (y, x), then the run-end fill cells
  std::vector<StraightSide> straight;
  PlanterCorner corner;
  TrimPair trim_pair;
  std::vector<std::string> textures;
};

using PlanterCellSet = std::set<std::pair<std::int64_t, std::int64_t>>;

inline constexpr std::string_view kPlanterWallPrefix = "ARCH_Academy_Greenhouse_Planter_Wall_B_";
inline constexpr std::string_view kStraightWallPrefix = "ARCH_Academy_Greenhouse_Planter_Wall_B_1M_";
inline constexpr std::string_view kTrimPrefix = "ARCH_MOR_Trim_";
inline constexpr std::string_view kHedgePrefix = "ARCH_EURO_Gardens_Hedge_";
inline constexpr std::string_view kFieldPrefix = "ARCH_EURO_Gardens_Vegetable_PlowedField_";
inline constexpr std::string_view kVinePrefix = "FOL_DECI_Vine_";
inline constexpr std::string_view kVineWallPrefix = "FOL_DECI_Vine_Wall_";
inline constexpr std::string_view kPalmPrefix = "FOL_TROP_Palm_";
inline constexpr std::string_view kTreePrefix = "FOL_DECI_Trees_";
inline constexpr std::string_view kCornerOutA = "ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_A";

// A side-less piece whose mesh begins with `name`.
bool piece_with_mesh_prefix(std::string_view name, const PlanterPiece& piece);

// The cell is occupied and within 0.85 of the point on both axes.
bool near_occupied(const PlanterCellSet& occupied, double px, double py, std::int64_t cx, std::int64_t cy);

// Side-less hedges whose box, turned by r, stays within 0.65 on every side
// in `a` that isn't in `b`.
std::size_t count_fitting_hedges(const std::vector<PlanterPiece>& pieces, std::uint8_t r, std::uint8_t a,
                                 std::uint8_t b);

// The world x (then y) extent of a box turned by r quarter turns.
std::array<double, 2> turned_box_x(const PieceBox& box, std::uint8_t r);
std::array<double, 2> turned_box_y(const PieceBox& box, std::uint8_t r);

}  // namespace tessaloom::game
