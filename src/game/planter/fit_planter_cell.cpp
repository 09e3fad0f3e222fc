/*
 * Brings the walls, trims, hedges and fields of one planter cell to fixed distances from its
 * centre. Bit s of neighbours and lined stands for side s, with sides 0 to 3 facing +x, +y, −x and
 * −y. fit_planter_cell fills both masks from the untouched boxes, shifts the pieces by the maps of
 * lined_side_maps, then stretches each side's runs with run_pass and ends with the side-less fill,
 * which reads both masks. A piece's offset and box have to move together, because later steps
 * measure the boxes again.
 */
#include "game/planter/fit_planter_cell.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "game/planter/planter_geometry.h"
#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

bool mesh_begins(const PlanterPiece& piece, std::string_view prefix) {
  return entity_mesh(piece.template_entity).starts_with(prefix);
}

// Sides 0 and 2 face along x and run along y, sides 1 and 3 the other way round. For either axis
// a, box[a] is the low edge and box[a + 2] the high one.
std::uint8_t normal_axis(std::uint8_t s) { return s & 1; }
std::uint8_t along_axis(std::uint8_t s) { return 1 - (s & 1); }
double side_sign(std::uint8_t s) { return s < 2 ? 1.0 : -1.0; }

// Total order on doubles, as the float totalOrder predicate.
bool total_less(double a, double b) {
  auto key = [](double v) {
    // Flipping the low 63 bits of a negative makes larger magnitudes sort lower, so −2 comes
    // before −1 and −0 before +0. NaNs get a fixed place too, which keeps the sort's comparison
    // valid.
    auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  return key(a) < key(b);
}

// Shifts the piece by as much as the map moves its centre and leaves its size alone. With scale
// 1.2 and offset 0.1, a centre at 0.25 goes to 0.4, so the piece moves by 0.15.
void move_on(PlanterPiece& piece, std::uint8_t a, const AxisMap& map) {
  double* offset[2] = {&piece.offset_x, &piece.offset_y};
  const double centre = (piece.box[a] + piece.box[a + 2]) / 2.0;
  const double d = map.scale * centre + map.offset - centre;
  *offset[a] += d, piece.box[a] += d, piece.box[a + 2] += d;
}

// The end kinds of a lined side's run: 0 open, 1 corner, 2 free.
std::array<int, 2> end_kinds(const PlanterCell& cell, std::uint8_t s) {
  const unsigned low_bit = (s & 1) ? 4u : 8u;
  const unsigned high_bit = (s & 1) ? 1u : 2u;
  // A neighbouring planter wins over a lined side, so an end with both bits set counts as open.
  auto kind = [&](unsigned bit) { return (cell.neighbours & bit) ? 0 : (cell.lined & bit) ? 1 : 2; };
  return {kind(low_bit), kind(high_bit)};
}

using EndRule = std::optional<double> (*)(int);
std::optional<double> open_end_target(int kind) { return kind == 0 ? std::optional(0.5) : std::nullopt; }
// At a corner the run stops at 0.45, the depth to which fit_planter_cell pushes the trims of the
// adjoining side.
std::optional<double> trim_end_target(int kind) {
  if (kind == 0) return 0.5;
  if (kind == 1) return 0.45000000000000007;
  return std::nullopt;
}
std::optional<double> corner_end_target(int kind) { return kind == 1 ? std::optional(0.54) : std::nullopt; }

// Treats the matching pieces of side s as one span and applies a single map to them all, so they
// keep their order and relative gaps. An end whose rule gives no target stays where it is; with
// both set, a missing target at either end leaves the run alone.
void run_pass(PlanterCell& cell, std::uint8_t s, bool (*test)(const PlanterPiece&), EndRule rule, bool both) {
  const std::uint8_t t = along_axis(s);
  std::vector<PlanterPiece*> run;
  for (PlanterPiece& piece : cell.pieces)
    if (piece.side == s && test(piece)) run.push_back(&piece);
  if (run.empty()) return;
  double lo = run[0]->box[t], hi = run[0]->box[t + 2];
  for (const PlanterPiece* p : run) lo = std::min(lo, p->box[t]), hi = std::max(hi, p->box[t + 2]);
  const auto kinds = end_kinds(cell, s);
  const auto low = rule(kinds[0]);
  const auto high = rule(kinds[1]);
  double target_low = 0.0, target_high = 0.0;
  // Trims from −0.4 to 0.4 with a free low end and an open high end get the targets −0.4 and 0.5.
  if (low) {
    if (both && !high) return;
    target_low = -*low;
    target_high = high ? *high : hi;
  } else {
    if (both || !high) return;
    target_low = lo;
    target_high = *high;
  }
  const AxisMap map = span_map(lo, hi, target_low, target_high);
  for (PlanterPiece* p : run) stretch_piece(*p, t, map.offset, map.scale, true, side_sign(s));
}

}  // namespace

bool is_planter_wall(const PlanterPiece& piece) { return mesh_begins(piece, kPlanterWallPrefix); }
bool is_wall_1m(const PlanterPiece& piece) { return mesh_begins(piece, kStraightWallPrefix); }
bool is_corner_piece(const PlanterPiece& piece) { return is_planter_wall(piece) && !is_wall_1m(piece); }
bool is_trim(const PlanterPiece& piece) { return mesh_begins(piece, kTrimPrefix); }

double reach(const PlanterPiece& piece, std::uint8_t s) {
  switch (s & 3) {
    case 0: return piece.box[2];
    case 1: return piece.box[3];
    case 2: return -piece.box[0];
    default: return -piece.box[1];
  }
}

std::vector<std::pair<double, double>> side_intervals(const PlanterCell& cell, std::uint8_t s) {
  const std::uint8_t t = along_axis(s);
  std::vector<std::pair<double, double>> spans;
  for (const PlanterPiece& piece : cell.pieces) {
    // Walls count whatever side they are assigned to, even none. The negated comparison also drops
    // a reach that is NaN.
    if (!is_planter_wall(piece) || !(reach(piece, s) >= 0.4)) continue;
    const double start = std::max(piece.box[t], -0.5);
    const double end = std::min(piece.box[t + 2], 0.5);
    if (end > start) spans.emplace_back(start, end);
  }
  std::stable_sort(spans.begin(), spans.end(),
                   [](const auto& a, const auto& b) { return total_less(a.first, b.first); });
  return spans;
}

// Needs spans sorted by start: the cursor marks how far is already counted, so overlaps add
// nothing. Spans −0.5 to 0.3 and 0.1 to 0.5 give 0.8 + 0.2 = 1.0.
double covered_length(const std::vector<std::pair<double, double>>& spans) {
  double covered = 0.0, cursor = -0.5;
  for (const auto& [start, end] : spans) {
    covered += std::max(end - std::max(start, cursor), 0.0);
    cursor = std::max(cursor, end);
  }
  return covered;
}

std::array<AxisMap, 2> lined_side_maps(std::uint8_t lined, const std::array<double, 4>& reach) {
  std::array<AxisMap, 2> maps{};
  for (std::uint8_t a = 0; a < 2; ++a) {
    const std::uint8_t high = a, low = a + 2;
    const bool high_lined = lined & (1u << high), low_lined = lined & (1u << low);
    if (high_lined) {
      // With both sides lined the full depth becomes 1.1, with one it becomes 1.05 up to the fixed
      // edge. A lone high reach of 0.45 gives scale 1.05 / 0.95 ≈ 1.105 and offset ≈ 0.053, which
      // sends 0.45 to 0.55 and leaves −0.5 in place.
      const double divisor = low_lined ? reach[low] + reach[high] : reach[high] + 0.5;
      const double scale = (low_lined ? 1.1 : 1.05) / divisor;
      maps[a] = {0.55 - reach[high] * scale, scale};
    } else if (low_lined) {
      const double scale = 1.05 / (reach[low] + 0.5);
      maps[a] = {reach[low] * scale - 0.55, scale};
    }
    if (!std::isfinite(maps[a].scale) || !std::isfinite(maps[a].offset)) maps[a] = {};
  }

  return maps;
}

void fit_planter_cell(PlanterCell& cell, const PlanterCellSet& planter_cells) {
  cell.neighbours = 0;
  cell.lined = 0;
  if (planter_cells.contains({cell.x + 1, cell.y})) cell.neighbours |= 1;
  if (planter_cells.contains({cell.x, cell.y + 1})) cell.neighbours |= 2;
  if (planter_cells.contains({cell.x - 1, cell.y})) cell.neighbours |= 4;
  if (planter_cells.contains({cell.x, cell.y - 1})) cell.neighbours |= 8;

  std::array<double, 4> side_reach{};
  for (std::uint8_t s = 0; s < 4; ++s) {
    const double covered = covered_length(side_intervals(cell, s));
    bool has_walls = false, has_straight = false;
    for (const PlanterPiece& p : cell.pieces)
      if (p.side == s && is_planter_wall(p)) has_walls = true, has_straight = has_straight || is_wall_1m(p);
    // Coverage alone isn't enough: a wall assigned to this very side is needed too, so walls
    // borrowed from other sides can't line it.
    if (!has_walls || !(covered >= 0.8)) continue;
    cell.lined |= static_cast<std::uint8_t>(1u << s);
    double best = -std::numeric_limits<double>::infinity();
    // Straight walls alone set the side's reach when there are any; corner pieces count only where
    // there are none.
    for (const PlanterPiece& p : cell.pieces)
      if (p.side == s && is_planter_wall(p) && (!has_straight || is_wall_1m(p))) best = std::max(best, reach(p, s));
    side_reach[s] = best;
  }

  const std::array<AxisMap, 2> maps = lined_side_maps(cell.lined, side_reach);

  for (PlanterPiece& piece : cell.pieces) {
    if (piece.side && (cell.lined & (1u << *piece.side))) {
      const std::uint8_t s = *piece.side, n = normal_axis(s), o = along_axis(s);
      double* offset[2] = {&piece.offset_x, &piece.offset_y};
      // Trims go to 0.45 each by its own reach, while all else on the side shares one shift and
      // keeps its relative depth.
      const double d =
          (is_trim(piece) ? 0.45000000000000007 - reach(piece, s) : 0.55 - side_reach[s]) * side_sign(s);
      *offset[n] += d, piece.box[n] += d, piece.box[n + 2] += d;
      // Straight walls are only moved along the side here; their stretching is left to run_pass,
      // which sees the whole run.
      if (is_corner_piece(piece) || is_trim(piece))
        stretch_piece(piece, o, maps[o].offset, maps[o].scale, true, side_sign(s));
      else
        move_on(piece, o, maps[o]);
    } else {
      move_on(piece, 0, maps[0]);
      move_on(piece, 1, maps[1]);
    }
  }

  // The targets are absolute cell coordinates, so the runs are measured only after every piece has
  // been shifted.
  for (std::uint8_t s = 0; s < 4; ++s) {
    if (!(cell.lined & (1u << s))) continue;
    run_pass(cell, s, is_wall_1m, open_end_target, false);
    run_pass(cell, s, is_trim, trim_end_target, false);
    run_pass(cell, s, is_corner_piece, corner_end_target, true);
  }
  fit_fill_pieces(cell);
}

void fit_fill_pieces(PlanterCell& cell) {
  for (std::uint8_t a = 0; a < 2; ++a) {
    const unsigned low_bit = a == 0 ? 4u : 8u, high_bit = a == 0 ? 1u : 2u;
    for (std::string_view prefix : {kHedgePrefix, kFieldPrefix}) {
      std::vector<PlanterPiece*> group;
      for (PlanterPiece& p : cell.pieces)
        if (piece_with_mesh_prefix(prefix, p)) group.push_back(&p);
      if (group.empty()) continue;
      // A piece that can't stretch along this axis is only moved, so one round may miss the
      // target. Four rounds bound the attempts.
      for (int round = 0; round < 4; ++round) {
        double g = group[0]->box[a], h = group[0]->box[a + 2];
        for (const PlanterPiece* p : group) g = std::min(g, p->box[a]), h = std::max(h, p->box[a + 2]);
        // A neighbour pulls the edge to ±0.5 from either direction, a wall only trims what passes
        // ±0.39, and a bare side keeps the edge. Between two walls, −0.5 to 0.6 becomes −0.39 to
        // 0.39, but −0.2 to 0.2 stays.
        const double o = (cell.neighbours & low_bit) ? -0.5 : (cell.lined & low_bit) ? std::max(g, -0.39) : g;
        const double t = (cell.neighbours & high_bit) ? 0.5 : (cell.lined & high_bit) ? std::min(h, 0.39) : h;
        // The group lies wholly past its limit, such as 0.4 to 0.6 against a wall at 0.39, and a
        // map would turn it inside out.
        if (o >= t) break;
        if (std::abs(o - g) < 1e-9 && std::abs(t - h) < 1e-9) break;
        const AxisMap map = span_map(g, h, o, t);
        if (map.offset == 0.0 && map.scale == 1.0) break;  // nothing the next round could change
        for (PlanterPiece* p : group) stretch_piece(*p, a, map.offset, map.scale, false, 1.0);
      }
    }
  }
}

std::vector<PlanterCell> end_cell_fill(const std::vector<PlanterCell>& cells) {
  std::vector<PlanterCell> out;
  for (const PlanterCell& cell : cells) {
    // The XOR is 15 only when lined holds exactly the sides without a neighbour: 1 and 14 pass, 1
    // and 15 don't.
    if (std::popcount(static_cast<unsigned>(cell.neighbours)) != 1 || (cell.neighbours ^ cell.lined) != 15) continue;
    PlanterCell fill;
    fill.x = cell.x, fill.y = cell.y;
    for (const PlanterPiece& p : cell.pieces) {
      if (p.side) continue;
      const auto& b = p.box;
      if ((cell.neighbours & 1) && !(std::max(b[0], b[2]) <= 0.65)) continue;
      if ((cell.neighbours & 2) && !(std::max(b[1], b[3]) <= 0.65)) continue;
      if ((cell.neighbours & 4) && !(std::min(b[0], b[2]) >= -0.65)) continue;
      if ((cell.neighbours & 8) && !(std::min(b[1], b[3]) >= -0.65)) continue;
      fill.pieces.push_back(p);
    }
    // With no neighbour bits set, 15 makes the fit trim all four sides to 0.39. The mask is
    // cleared afterwards, since the fill has no walls of its own.
    fill.lined = 15;
    fit_fill_pieces(fill);
    fill.lined = 0;
    out.push_back(std::move(fill));
  }
  return out;
}

}  // namespace tessaloom::game
