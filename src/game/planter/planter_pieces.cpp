/*
 * Builds the planter catalogue in stages, each reading what the one before left. Hedges standing
 * over wall cells mark the planter cells, every candidate piece then joins its nearest one with a
 * box relative to that cell, and fit_planter_cell adjusts the cells. The sorted cells are searched
 * for straight sides, a trim pair and an outer corner. Sides and axes share one numbering
 * throughout: 0 is +x, 1 is +y, 2 is −x and 3 is −y, the same as the bits of neighbours and lined.
 */
#include "game/planter/planter_pieces.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

#include "game/planter/fit_planter_cell.h"
#include "game/planter/planter_geometry.h"
#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

// is_candidate names the seven entries by index, so a new prefix has to be added there as well as
// here.
constexpr std::array<std::string_view, 7> kCandidatePrefixes = {kPlanterWallPrefix, kTrimPrefix,  kHedgePrefix,
                                                                kFieldPrefix,       kVinePrefix,  kPalmPrefix,
                                                                kTreePrefix};

Error changed(std::string_view what) {
  return error(fmt::format("the game's levels have changed: buff_explorer has no {}", what));
}

bool is_candidate(const GameEntity& entity) {
  if (!is_inanimate_piece(entity)) return false;
  const PropertyValue* mesh = entity_property(entity, "mesh");
  if (!mesh || variant_of(*mesh) != PropertyVariant::Str) return false;
  if (!starts_with_any(std::get<std::string>(mesh->value),
                       {kCandidatePrefixes[0], kCandidatePrefixes[1], kCandidatePrefixes[2], kCandidatePrefixes[3],
                        kCandidatePrefixes[4], kCandidatePrefixes[5], kCandidatePrefixes[6]}))
    return false;
  // Only a numeric height can rule a piece out. 2.0 itself passes, NaN fails the comparison and is
  // dropped, and a piece whose z is absent or not a number is kept.
  const PropertyValue* z = entity_property(entity, "position.z");
  if (z && (variant_of(*z) == PropertyVariant::Float || variant_of(*z) == PropertyVariant::Int))
    return read_number(entity, "position.z") <= 2.0;
  return true;
}

// Takes the middle of the mesh's bounds through the entity's scale and turn, because a mesh may
// lie well off its own origin. A mesh without known bounds counts as a point at its position.
std::array<double, 2> footprint_centre(const GameEntity& entity) {
  double cx = read_number(entity, "position.x"), cy = read_number(entity, "position.y");
  if (const auto box = planter_mesh_bounds(entity_mesh(entity))) {
    const Offset3 centre{(box->min[0] + box->max[0]) / 2.0, (box->min[1] + box->max[1]) / 2.0,
                         (box->min[2] + box->max[2]) / 2.0};
    const Offset3 p = entity_scale_orientation(entity, centre);
    cx += p[0], cy += p[1];
  }
  return {cx, cy};
}

// Total order on doubles, as the float totalOrder predicate.
std::int64_t total_key(double v) {
  // A negative double has the sign bit set and its integer grows with the magnitude, so the other
  // 63 bits are flipped to reverse that. −0.0 becomes −1, just below the 0 of +0.0.
  const auto bits = std::bit_cast<std::int64_t>(v);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// The axis a side runs along: sides 0 and 2 face x and run along y (1), sides 1 and 3 run along x
// (0).
std::uint8_t along(std::uint8_t s) { return 1 - (s & 1); }
double sign_of(std::uint8_t s) { return s < 2 ? 1.0 : -1.0; }

PlanterPiece extend_piece(const PlanterPiece& piece, double target, bool high, std::uint8_t s) {
  const std::uint8_t t = along(s), n = 1 - t;
  const double depth = piece.box[n + 2] - piece.box[n];
  const double d = 0.5 - target + depth;
  const double start = high ? 0.5 : -0.5 - d;
  const double end = high ? 0.5 + d : -0.5;
  const AxisMap map = span_map(piece.box[t], piece.box[t + 2], start, end);
  PlanterPiece copy = piece;
  stretch_piece(copy, t, map.offset, map.scale, true, sign_of(s));
  return copy;
}

// Quadrants count anticlockwise from +x +y. A centre exactly on an axis falls to the negative
// side, so (0, 0) gives 2.
std::uint8_t quadrant_of(const PieceBox& box) {
  const double x = (box[0] + box[2]) / 2.0, y = (box[1] + box[3]) / 2.0;
  if (y > 0) return x > 0 ? 0 : 1;
  return x > 0 ? 3 : 2;
}

}  // namespace

std::optional<std::pair<std::int64_t, std::int64_t>> nearest_planter_cell(const PlanterCellSet& planter_cells,
                                                                        double cx, double cy) {
  const std::int64_t rx = snap(cx), ry = snap(cy);
  std::optional<std::pair<std::int64_t, std::int64_t>> best;
  std::tuple<double, double, std::int64_t, std::int64_t> best_key{};
  for (std::int64_t dy = -1; dy <= 1; ++dy)
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      // The sum is made unsigned so that a coordinate at the end of the 64-bit range wraps instead
      // of overflowing.
      const std::int64_t x = static_cast<std::int64_t>(static_cast<std::uint64_t>(rx) + static_cast<std::uint64_t>(dx));
      const std::int64_t y = static_cast<std::int64_t>(static_cast<std::uint64_t>(ry) + static_cast<std::uint64_t>(dy));
      if (!near_occupied(planter_cells, cx, cy, x, y)) continue;
      const double ex = cx - static_cast<double>(x), ey = cy - static_cast<double>(y);
      // Compared left to right: the larger axis distance, then the squared distance, then the
      // smaller y and the smaller x. From (2.4, 3.5) the cells (2, 3) and (2, 4) tie at 0.5 and
      // 0.41, so y decides for (2, 3).
      const std::tuple<double, double, std::int64_t, std::int64_t> key{std::max(std::abs(ex), std::abs(ey)),
                                                                       ex * ex + ey * ey, y, x};
      if (!best || key < best_key) best = {x, y}, best_key = key;
    }
  return best;
}

std::uint8_t piece_side(double dx, double dy) {
  const std::array<double, 4> values = {dx, dy, -dx, -dy};
  std::uint8_t side = 0;
  // The >= lets a later side win a tie, and total_key keeps −0.0 below 0.0, so (0.0, 0.0) gives
  // side 1 and not 3.
  for (std::uint8_t i = 1; i < 4; ++i)
    if (total_key(values[i]) >= total_key(values[side])) side = i;
  return side;
}

Result<PlanterCatalogue> planter_pieces(const std::vector<GameEntity>& entities,
                                        const std::vector<std::string>& textures, const std::vector<std::string>&) {
  PlanterCellSet wall_cells;
  for (const GameEntity& entity : entities) {
    if (entity.type_name != "Wall_Set") continue;
    for (const ThemeCell& cell : wall_bits(entity))
      if (cell.z >= 0) wall_cells.insert({cell.x, cell.y});
  }

  // Points into entities, which stays unchanged for the whole call.
  struct Candidate {
    const GameEntity* entity;
    std::array<double, 2> centre;
  };
  std::vector<Candidate> candidates;
  for (const GameEntity& entity : entities)
    if (is_candidate(entity)) candidates.push_back({&entity, footprint_centre(entity)});

  // The set must be complete before any piece looks for its home, since a hedge later in the level
  // could be nearer.
  PlanterCellSet planter_cells;
  for (const Candidate& c : candidates) {
    if (!entity_mesh(*c.entity).starts_with(kHedgePrefix)) continue;
    const std::pair cell{snap(c.centre[0]), snap(c.centre[1])};
    if (wall_cells.contains(cell)) planter_cells.insert(cell);
  }

  std::vector<PlanterCell> cells;
  std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> cell_index;
  for (const Candidate& c : candidates) {
    const auto home = nearest_planter_cell(planter_cells, c.centre[0], c.centre[1]);
    if (!home) continue;
    const auto [x, y] = *home;
    const std::string mesh = entity_mesh(*c.entity);
    const bool wall = mesh.starts_with(kPlanterWallPrefix), trim = mesh.starts_with(kTrimPrefix);
    PlanterPiece piece;
    piece.template_entity = clone_entity(*c.entity, true);
    // Snapped before the footprint is taken, so that the box belongs to the turn the template
    // keeps.
    if (wall || trim) snap_quarter_turn(piece.template_entity);
    const double fx = static_cast<double>(x), fy = static_cast<double>(y);
    piece.offset_x = read_number(*c.entity, "position.x") - fx;
    piece.offset_y = read_number(*c.entity, "position.y") - fy;
    // Walls and trims get a fixed height whatever the level says; the other pieces keep theirs.
    piece.z = wall ? 0.0 : trim ? 1.398 : read_number(*c.entity, "position.z");
    piece.box = piece_footprint(piece.template_entity);
    piece.box[0] += piece.offset_x, piece.box[2] += piece.offset_x;
    piece.box[1] += piece.offset_y, piece.box[3] += piece.offset_y;
    // Uses the footprint centre, not the offset, as the origin may lie on another side. Pieces of
    // other kinds have no side and never join a straight side.
    if (wall || trim || mesh.starts_with(kVineWallPrefix)) piece.side = piece_side(c.centre[0] - fx, c.centre[1] - fy);
    // Indices stay valid while cells grows, but the sort below makes them stale.
    auto [it, fresh] = cell_index.try_emplace(*home, cells.size());
    if (fresh) {
      cells.emplace_back();
      cells.back().x = x, cells.back().y = y;
    }
    cells[it->second].pieces.push_back(std::move(piece));
  }

  // The searches below read neighbours and lined, which nothing above has set.
  for (PlanterCell& cell : cells) fit_planter_cell(cell, planter_cells);
  // The searches take the first match, so this order decides which cell supplies the corner and
  // the trim pair.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const PlanterCell& a, const PlanterCell& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });

  std::vector<StraightSide> straight;
  for (const PlanterCell& cell : cells) {
    // Straight means neighbours on two opposite sides, 5 for ±x or 10 for ±y, and lining on
    // exactly the other two: 5 ^ 10 = 15.
    if ((cell.neighbours != 5 && cell.neighbours != 10) || (cell.neighbours ^ cell.lined) != 15) continue;
    for (std::uint8_t s = 0; s < 4; ++s) {
      if (!(cell.lined & (1u << s))) continue;
      const std::uint8_t t = along(s);
      StraightSide side{{}, s};
      bool usable = true;
      for (const PlanterPiece& p : cell.pieces) {
        if (p.side != s) continue;
        const double bound = is_planter_wall(p) ? 0.55 : 0.65;
        // One piece reaching too far drops the whole side. The negated test also drops a box with
        // NaN in it.
        if (!(std::min(p.box[t], p.box[t + 2]) >= -bound && std::max(p.box[t], p.box[t + 2]) <= bound))
          usable = false;
        side.pieces.push_back(p);
      }
      if (usable) straight.push_back(std::move(side));
    }
  }

  // Has to come before the loop below, which changes the trims of the straight sides in place.
  std::optional<TrimPair> trim_pair;
  for (const StraightSide& side : straight) {
    const PlanterPiece* wall = nullptr;
    const PlanterPiece* trim = nullptr;
    for (const PlanterPiece& p : side.pieces) {
      if (!wall && is_wall_1m(p)) wall = &p;
      if (!trim && is_trim(p)) trim = &p;
    }
    if (!wall || !trim) continue;
    trim_pair = TrimPair{{extend_piece(*wall, 0.55, false, side.side), extend_piece(*trim, 0.45000000000000007, false, side.side)},
                         {extend_piece(*wall, 0.55, true, side.side), extend_piece(*trim, 0.45000000000000007, true, side.side)},
                         side.side};
    break;
  }

  // Works on the copies held by the straight sides, so the trims in cells keep their fitted
  // length.
  for (StraightSide& side : straight) {
    const std::uint8_t t = along(side.side);
    for (PlanterPiece& p : side.pieces) {
      if (!is_trim(p)) continue;
      const AxisMap map = span_map(p.box[t], p.box[t + 2], -0.45000000000000007, 0.45000000000000007);
      stretch_piece(p, t, map.offset, map.scale, true, sign_of(side.side));
    }
  }

  std::optional<PlanterCorner> corner;
  for (const PlanterCell& cell : cells) {
    const unsigned nb = cell.neighbours;
    // Two neighbours that aren't opposite make a corner, again lined on exactly the other two
    // sides, as with 3 and 12.
    if (std::popcount(nb) != 2 || nb == 5 || nb == 10 || (nb ^ cell.lined) != 15) continue;
    for (const PlanterPiece& p : cell.pieces)
      if (entity_mesh(p.template_entity) == kCornerOutA) {
        corner = PlanterCorner{p, quadrant_of(p.box)};
        break;
      }
    if (corner) break;
  }

  // The order of these checks decides which lack is reported when there are several; the corner
  // comes before the trim.
  if (cells.empty()) return changed("planters");
  if (straight.empty()) return changed("straight planters");
  if (!corner) return changed("planter corner");
  if (!trim_pair) return changed("straight planter with a trim");

  // Added after the sort and the searches, so fill cells stay at the end and can't be taken for a
  // straight or corner cell. They may repeat the coordinates of a cell already listed.
  std::vector<PlanterCell> fill = end_cell_fill(cells);
  for (PlanterCell& cell : fill) cells.push_back(std::move(cell));
  return PlanterCatalogue{std::move(cells), std::move(straight), std::move(*corner), std::move(*trim_pair), textures};
}

}  // namespace tessaloom::game
