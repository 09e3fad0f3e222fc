/*
 * Sorts and measures catalogue pieces for fitting them into a cell. Mesh prefixes pick the pieces
 * out, the turned_box functions give a box's extents after quarter turns, and count_fitting_hedges
 * joins both to count the hedges that stay inside the limit.
 */
#include "game/planter/planter_catalogue.h"

#include <algorithm>
#include <cmath>

#include "game/theme/piece_readers.h"

namespace tessaloom::game {

bool piece_with_mesh_prefix(std::string_view name, const PlanterPiece& piece) {
  if (piece.side) return false;
  const PropertyValue* mesh = entity_property(piece.template_entity, "mesh");
  // A missing or non-text mesh counts as an empty name, so only the empty prefix matches it.
  if (!mesh || variant_of(*mesh) != PropertyVariant::Str) return name.empty();
  return std::string_view(std::get<std::string>(mesh->value)).starts_with(name);
}

bool near_occupied(const PlanterCellSet& occupied, double px, double py, std::int64_t cx, std::int64_t cy) {
  if (!occupied.contains({cx, cy})) return false;
  return std::max(std::abs(px - static_cast<double>(cx)), std::abs(py - static_cast<double>(cy))) <= 0.85;
}

std::array<double, 2> turned_box_x(const PieceBox& b, std::uint8_t r) {
  // Turns wrap at four, so 5 acts as 1. Negated pairs come back larger value first: x from -0.6 to
  // 0.7 at r = 2 gives {0.6, -0.7}, so callers take min and max themselves.
  switch (r & 3) {
    case 0: return {b[0], b[2]};
    case 1: return {-b[1], -b[3]};
    case 2: return {-b[0], -b[2]};
    default: return {b[1], b[3]};
  }
}

std::array<double, 2> turned_box_y(const PieceBox& b, std::uint8_t r) {
  switch (r & 3) {
    case 0: return {b[1], b[3]};
    case 1: return {b[0], b[2]};
    case 2: return {-b[1], -b[3]};
    default: return {-b[0], -b[2]};
  }
}

std::size_t count_fitting_hedges(const std::vector<PlanterPiece>& pieces, std::uint8_t r, std::uint8_t a,
                                 std::uint8_t b) {
  // Bits 0 to 3 stand for +x, +y, -x and -y. With a = 14 and b = 2 the mask is 12, and only -x and
  // -y are tested.
  const unsigned sides = a & ~b & 15u;
  std::size_t count = 0;
  for (const PlanterPiece& piece : pieces) {
    if (!piece_with_mesh_prefix(kHedgePrefix, piece)) continue;
    const auto xs = turned_box_x(piece.box, r);
    const auto ys = turned_box_y(piece.box, r);
    bool fits = true;
    if ((sides & 1) && !(std::max(xs[0], xs[1]) <= 0.65)) fits = false;
    if ((sides & 2) && !(std::max(ys[0], ys[1]) <= 0.65)) fits = false;
    if ((sides & 4) && !(std::min(xs[0], xs[1]) >= -0.65)) fits = false;
    if ((sides & 8) && !(std::min(ys[0], ys[1]) >= -0.65)) fits = false;
    if (fits) ++count;
  }
  return count;
}

}  // namespace tessaloom::game
