/*
 * Picks one catalogue cell and quarter turn for a level cell, places the pieces that fit, and
 * closes what stays open. The choice goes from the strictest match to the loosest and ends in a
 * best-fit search. The sides that the chosen cell closes properly are gathered in a mask, and the
 * straight sides and corners placed afterwards depend on it. Sides are 4-bit masks throughout, bit
 * s standing for direction kDirs[s]. Random picks come from position_unit, so equal coordinates
 * and inputs give the same walls.
 */
#include "game/planter/build_planter_walls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/objects/position_random.h"
#include "game/planter/fit_planter_cell.h"
#include "game/theme/turns.h"

namespace tessaloom::game {
namespace {

// Adds as unsigned so that coordinates at the ends of the 64-bit range wrap around; signed
// overflow would be undefined.
std::int64_t add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// Indexed by side: +x, +y, -x, -y. One step up is a quarter turn, two steps the opposite side, and
// even sides face along x. The masks, turns and opposite-bit tests below all rely on this order.
constexpr std::array<std::array<std::int64_t, 2>, 4> kDirs = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// Holds the set by reference, so it must not outlive the caller's set. has() takes offsets from
// the cell, not absolute positions.
struct Cells {
  const LayerCellSet& set;
  std::int64_t x, y;
  bool has(std::int64_t dx, std::int64_t dy) const { return set.contains(add(x, dx), add(y, dy)); }
};

// Neighbours at +x and -y, for example, give 1 | 8 = 9.
std::uint8_t neighbour_mask(const Cells& c) {
  std::uint8_t nb = 0;
  for (std::uint8_t s = 0; s < 4; ++s)
    if (c.has(kDirs[s][0], kDirs[s][1])) nb |= static_cast<std::uint8_t>(1u << s);
  return nb;
}

// The run test of side s for a piece turned by r.
bool passes_run(const PlanterPiece& piece, std::uint8_t r, std::uint8_t s, const Cells& c) {
  // A wall on an even side runs along y, so its y extent is tested, and the x extent for odd
  // sides.
  const bool along_y = (s & 1) == 0;
  const auto values = along_y ? turned_box_y(piece.box, r) : turned_box_x(piece.box, r);
  const bool low_cell = along_y ? c.has(0, -1) : c.has(-1, 0);
  const bool high_cell = along_y ? c.has(0, 1) : c.has(1, 0);
  // An end may reach 2.0 where a neighbour continues the run, but only 0.65 where none does. A
  // piece from -0.6 to 0.7 passes only with a neighbour at the high end.
  const double lo = low_cell ? -2.0 : -0.65, hi = high_cell ? 2.0 : 0.65;
  return std::min(values[0], values[1]) >= lo && std::max(values[0], values[1]) <= hi;
}

// `extra` marks sides where the turned cell expects a neighbour and the level has none; a piece
// may not reach beyond 0.65 there. NaN extents become infinite, so such a piece counts as too far
// on a marked side.
bool too_far(const PlanterPiece& piece, std::uint8_t r, unsigned extra) {
  const auto xs = turned_box_x(piece.box, r), ys = turned_box_y(piece.box, r);
  const auto big = [](std::array<double, 2> v) {
    return std::isnan(v[0]) || std::isnan(v[1]) ? std::numeric_limits<double>::infinity() : std::max(v[0], v[1]);
  };
  const auto small = [](std::array<double, 2> v) {
    return std::isnan(v[0]) || std::isnan(v[1]) ? -std::numeric_limits<double>::infinity() : std::min(v[0], v[1]);
  };
  return ((extra & 1) && big(xs) > 0.65) || ((extra & 2) && big(ys) > 0.65) || ((extra & 4) && small(xs) < -0.65) ||
         ((extra & 8) && small(ys) < -0.65);
}

}  // namespace

// Results come in catalogue order, then by turn, and callers pick by position, so reordering
// changes the walls. A symmetric cell is listed once per matching turn: neighbours of 15 match nb
// 15 at all four. The pointers lead into `cells`, which must stay unchanged while they are used.
std::vector<std::pair<const PlanterCell*, std::uint8_t>> matching_cells(const std::vector<PlanterCell>& cells,
                                                                         std::uint8_t nb, std::uint8_t want,
                                                                         bool with_lined, bool any_turn) {
  std::vector<std::pair<const PlanterCell*, std::uint8_t>> out;
  for (const PlanterCell& cell : cells)
    for (std::uint8_t r = 0; r < (any_turn ? 4 : 1); ++r)
      if (rotl4(cell.neighbours, r) == nb && (!with_lined || rotl4(cell.lined, r) == want)) out.emplace_back(&cell, r);
  return out;
}

std::uint8_t inner_corner_bits(std::int64_t x, std::int64_t y, const LayerCellSet& planter_cells) {
  const Cells c{planter_cells, x, y};
  unsigned code = 0;
  // An inner corner has neighbours on two adjacent sides and none on the diagonal between them.
  // Here +x and +y without (1, 1) give 2, or 1 if (-1, 1) is filled while (-1, 0) is empty.
  if (c.has(1, 0) && c.has(0, 1) && !c.has(1, 1)) code = (c.has(-1, 1) && !c.has(-1, 0)) ? 1 : 2;
  if (c.has(1, 0) && c.has(0, -1) && !c.has(1, -1)) code |= 8;
  if (c.has(-1, 0) && c.has(0, 1) && !c.has(-1, 1)) code |= (c.has(1, 1) && !c.has(1, 0)) ? 4 : 2;
  if (c.has(-1, 0) && c.has(0, -1) && !c.has(-1, -1)) code |= 8;
  return static_cast<std::uint8_t>(code);
}

AxisMap planter_fill_anchor(const PlanterCell& cell, std::string_view prefix, std::uint8_t axis, std::uint8_t own,
                            std::uint8_t neighbour_bits) {
  // Bits 4 and 1 are the low and high ends on x, bits 8 and 2 those on y.
  const unsigned low_bit = axis == 0 ? 4u : 8u, high_bit = axis == 0 ? 1u : 2u;
  bool any = false;
  double lo = 0.0, hi = 0.0;
  for (const PlanterPiece& p : cell.pieces) {
    if (!piece_with_mesh_prefix(prefix, p)) continue;
    lo = any ? std::min(lo, p.box[axis]) : p.box[axis];
    hi = any ? std::max(hi, p.box[axis + 2]) : p.box[axis + 2];
    any = true;
  }
  // Without a matching piece there is no extent to map, so the default map is returned.
  if (!any) return {};
  // The cell's own corner pulls an end in to 0.39 and takes precedence over a neighbour's, which
  // pushes it out to 0.61. An extent of -0.5 to 0.5 with own = 1 on x becomes -0.5 to 0.39.
  const double low = (own & low_bit) ? -0.39 : (neighbour_bits & low_bit) ? -0.61 : lo;
  const double high = (own & high_bit) ? 0.39 : (neighbour_bits & high_bit) ? 0.61 : hi;
  return span_map(lo, hi, low, high);
}

void build_planter_walls(const PlanterCatalogue& catalogue, std::int64_t x, std::int64_t y,
                         const LayerCellSet& planter_cells, std::vector<Placement>& out, const FlowerTints& tints) {
  // Both lists are indexed below on the assumption that they aren't empty.
  if (catalogue.cells.empty() || catalogue.straight.empty()) return;
  const Cells here{planter_cells, x, y};
  const std::uint8_t nb = neighbour_mask(here);
  const std::uint8_t want = nb ^ 15;
  const double u = position_unit(x, y, 0, 21);

  const PlanterCell* chosen = nullptr;
  std::uint8_t r = 0;
  // Matching lined sides matter more than avoiding a turn: a turned cell with the right lining is
  // tried before an unturned one that matches only by neighbours.
  for (const auto& [with_lined, any_turn] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
    const auto list = matching_cells(catalogue.cells, nb, want, with_lined, any_turn);
    if (list.empty()) continue;
    std::tie(chosen, r) = list[unit_index(u, list.size())];
    break;
  }
  if (!chosen) {
    std::vector<std::pair<const PlanterCell*, std::uint8_t>> best_list;
    std::size_t best = 0;
    for (const PlanterCell& cell : catalogue.cells)
      for (std::uint8_t k = 0; k < 4; ++k) {
        const std::size_t count = count_fitting_hedges(cell.pieces, k, rotl4(cell.neighbours, k), nb);
        // The list holds all ties for the highest count. Counts 2, 3, 3, 1 leave the two with 3.
        // The first candidate enters even with 0, so the list can't end up empty.
        if (best_list.empty() || count > best) best_list.clear(), best = count;
        if (count == best) best_list.emplace_back(&cell, k);
      }
    std::tie(chosen, r) = best_list[unit_index(u, best_list.size())];
  }

  const std::uint8_t cn = rotl4(chosen->neighbours, r), cl = rotl4(chosen->lined, r);
  unsigned validated = 0;
  // A side is validated if it is open, lined, and all its wall pieces pass the run test. A
  // best-fit cell with other neighbours validates none, so straight sides close all its open
  // sides.
  if (cn == nb) {
    for (std::uint8_t s = 0; s < 4; ++s) {
      if (!(cl & (1u << s)) || (nb & (1u << s))) continue;
      bool ok = true;
      for (const PlanterPiece& p : chosen->pieces)
        if (p.side && ((*p.side + r) & 3) == s && is_planter_wall(p) && !passes_run(p, r, s, here)) ok = false;
      if (ok) validated |= 1u << s;
    }
  }

  const std::uint8_t own = inner_corner_bits(x, y, planter_cells);
  unsigned nbits = 0;
  // Takes the neighbour's bit for the side facing this cell and stores it under this cell's side:
  // bit 4 (-x) of the +x neighbour becomes bit 1.
  if (here.has(1, 0) && (inner_corner_bits(add(x, 1), y, planter_cells) & 4)) nbits |= 1;
  if (here.has(0, 1) && (inner_corner_bits(x, add(y, 1), planter_cells) & 8)) nbits |= 2;
  if (here.has(-1, 0) && (inner_corner_bits(add(x, -1), y, planter_cells) & 1)) nbits |= 4;
  if (here.has(0, -1) && (inner_corner_bits(x, add(y, -1), planter_cells) & 2)) nbits |= 8;
  // The fill maps measure unturned pieces, so the level's masks are turned back by r first; r = 1
  // gives 3 further turns.
  const std::uint8_t back = (4 - r) & 3;
  const std::uint8_t own_c = rotl4(own, back), nbits_c = rotl4(nbits, back);

  FillContext context;
  context.records[0].x_map = planter_fill_anchor(*chosen, kHedgePrefix, 0, own_c, nbits_c);
  context.records[0].y_map = planter_fill_anchor(*chosen, kHedgePrefix, 1, own_c, nbits_c);
  context.records[1].x_map = planter_fill_anchor(*chosen, kFieldPrefix, 0, own_c, nbits_c);
  context.records[1].y_map = planter_fill_anchor(*chosen, kFieldPrefix, 1, own_c, nbits_c);
  context.x = x, context.y = y;
  context.fx = static_cast<double>(x), context.fy = static_cast<double>(y);
  context.tints = &tints;

  // Stays 0 when the neighbours match exactly. With cn = 7 and nb = 5 it is 2.
  const unsigned extra = cn & ~nb & 15u;
  for (const PlanterPiece& p : chosen->pieces) {
    if (p.side) {
      // The run test is repeated per piece because validation looked at wall pieces only; another
      // piece on a good side can still overrun and is then left out alone.
      const std::uint8_t rs = (*p.side + r) & 3;
      if ((validated & (1u << rs)) && !(nb & (1u << rs)) && passes_run(p, r, rs, here))
        place_planter_piece(context, p, r, true, rs, out);
    } else if (!too_far(p, r, extra)) {
      place_planter_piece(context, p, r, false, 0, out);
    }
  }

  const unsigned missing = want & ~validated & 15u;
  for (std::uint8_t s = 0; s < 4; ++s) {
    if (!(missing & (1u << s))) continue;
    // Each side draws with its own number, 22 to 25, so its choice is independent of the others.
    const StraightSide& side =
        catalogue.straight[unit_index(position_unit(x, y, 0, 22 + s), catalogue.straight.size())];
    for (const PlanterPiece& p : side.pieces)
      place_planter_piece(context, p, static_cast<std::uint8_t>((s - side.side) & 3), true, s, out);
  }

  for (std::uint8_t k = 0; k < 4; ++k) {
    // Corner k lies between sides k and k + 1, with k = 3 joining sides 3 and 0. It is added only
    // if both are open and at least one got a straight side; two validated sides keep the chosen
    // cell's own pieces.
    const unsigned pair = (1u << k) | (1u << ((k + 1) & 3));
    if (!(nb & pair) && (missing & pair))
      place_planter_piece(context, catalogue.corner.piece,
                          static_cast<std::uint8_t>((k - catalogue.corner.quadrant) & 3), false, 0, out);
  }

  const std::uint8_t t = catalogue.trim_pair.side;
  // On sides 0 and 3 the next side round lies towards higher coordinates, on 1 and 2 towards lower
  // ones. This decides which half belongs to which end before turning.
  const bool t_high_first = t == 0 || t == 3;
  for (std::uint8_t s = 0; s < 4; ++s) {
    if (nb & (1u << s)) continue;
    const auto turns = static_cast<std::uint8_t>((s - t) & 3);
    const auto& ds = kDirs[s];
    const auto& up = kDirs[(s + 1) & 3];
    const auto& down = kDirs[(s + 3) & 3];
    auto place_half = [&](const std::vector<PlanterPiece>& half) {
      for (const PlanterPiece& p : half) place_planter_piece(context, p, turns, true, s, out);
    };
    // A trim half goes where the wall meets an inner corner: for side 0, (0, 1) and (1, 1) are
    // filled while (1, 0) is empty. The other end is tested the same way, so a side can get both
    // halves.
    if (here.has(up[0], up[1]) && here.has(add(up[0], ds[0]), add(up[1], ds[1])))
      place_half(t_high_first ? catalogue.trim_pair.high : catalogue.trim_pair.low);
    if (here.has(down[0], down[1]) && here.has(add(down[0], ds[0]), add(down[1], ds[1])))
      place_half(t_high_first ? catalogue.trim_pair.low : catalogue.trim_pair.high);
  }
}

}  // namespace tessaloom::game
