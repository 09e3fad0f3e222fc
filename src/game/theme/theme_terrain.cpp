/*
 * Turns decoration rules and a list of cells into placements. theme_terrain first gathers the
 * cells into two sets, all and flagged, then walks cells and rules, drawing each number from the
 * cell's coordinates and a stream number instead of a running generator. The draws choose piece,
 * spot, angle and size. Every kind but Scatter passes them through fit_detail_piece, which may
 * shrink or refuse the piece, and origin_for turns the accepted spot into the position of the
 * piece's origin. The placements point into the rules' pieces, so the rules must outlive them.
 */
#include "game/theme/theme_terrain.h"

#include <array>
#include <cmath>

#include "game/objects/position_random.h"
#include "game/theme/detail_footprints.h"
#include "game/theme/piece_orientation.h"

namespace tessaloom::game {

namespace {

using Vec2 = std::array<double, 2>;

// North, west, south, east: the index is also the quarter turns.
constexpr std::array<std::array<std::int64_t, 2>, 4> kDirections = {{{0, 1}, {-1, 0}, {0, -1}, {1, 0}}};

// A cell corner between two flagged neighbours. The corner is the sum of the two directions, so
// north (0, 1) and west (−1, 0) give (−1, 1); halved, it leads from the cell's centre to its
// corner.
struct CornerPattern {
  // Indices into kDirections, so the two tables must keep the same order.
  std::array<int, 2> directions;
  std::array<std::int64_t, 2> corner;
  std::uint8_t turns;
};
constexpr std::array<CornerPattern, 4> kCornerPatterns = {{
    {{0, 1}, {-1, 1}, 0},  // north, west
    {{2, 1}, {-1, -1}, 1},  // south, west
    {{2, 3}, {1, -1}, 2},  // south, east
    {{0, 3}, {1, 1}, 3},  // north, east
}};

// Streams within one copy's block of eight. A rule owns 256 streams, so copies 0 to 31 stay inside
// its block, and copy 31 ends below the group stream at 255. Renumbering any of them changes the
// decorations of every level.
constexpr std::uint64_t kChance = 0, kPiece = 1, kOffsetX = 2, kOffsetY = 3, kAngle = 4, kScale = 5, kDirection = 6;
constexpr std::uint64_t kGroupStream = 255;

double unit(std::int64_t x, std::int64_t y, std::uint64_t stream) { return position_unit(x, y, 0, stream); }

// Division in C++ truncates towards zero, which would put −1 and 1 in the same block of 3.
// Rounding down gives −1 for −1 to −3 and −2 for −4, so blocks keep their size across zero.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

Vec2 rotate(double degrees, const Vec2& v) {
  const double a = degrees * kRadiansPerDegree;
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {c * v[0] - s * v[1], s * v[0] + c * v[1]};
}

// The piece's centre offset in placed units at scale factor t.
Vec2 scaled_offset(const ThemePiece& piece, double t) {
  return {piece.centre_offset[0] * piece.scale[0] * t, piece.centre_offset[1] * piece.scale[1] * t};
}

// The cell a point lies in: floor(v + 0.5) per coordinate; none for a point
// no cell holds (not finite or beyond the coordinates' range).
std::optional<std::pair<std::int64_t, std::int64_t>> cell_of(double x, double y) {
  const double cx = std::floor(x + 0.5);
  const double cy = std::floor(y + 0.5);
  // Just below 2^63, about 9.223e18, so the casts below are always defined.
  constexpr double kLimit = 9.2e18;
  // Written as a negated "less than" because a comparison with NaN is false, so NaN is refused
  // here too.
  if (!(std::fabs(cx) < kLimit) || !(std::fabs(cy) < kLimit)) return std::nullopt;
  return std::pair{static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)};
}

bool allowed_at(const CellSet& allowed, double x, double y) {
  const auto cell = cell_of(x, y);
  return cell && allowed.contains(*cell);
}

// Where the piece's origin goes so that its centre offset lands on the spot.
Vec2 origin_for(const ThemePiece& piece, double degrees, const Vec2& spot, double t) {
  // For a scaled offset of (1, 0), a quarter turn and the spot (5, 5), the turned offset is (0, 1)
  // and the origin goes to (5, 4).
  const Vec2 o = rotate(degrees, scaled_offset(piece, t));
  return {spot[0] - o[0], spot[1] - o[1]};
}

// Maps u from [0, 1) to [−jitter, jitter): 0.75 with jitter 0.4 gives 0.2.
double offset(double u, double jitter) { return (2.0 * u - 1.0) * jitter; }
double scale_factor(double u, const TerrainRule& rule) { return ((2.0 * u - 1.0) * rule.spread + 1.0) * rule.scale; }

}  // namespace

// The sets are only asked whether they hold a cell and are never iterated, so the hash can't
// affect the placements or their order.
std::size_t CellHash::operator()(const std::pair<std::int64_t, std::int64_t>& c) const {
  return static_cast<std::size_t>(position_hash(c.first, c.second, 0, 0));
}

std::optional<DetailFit> fit_detail_piece(const CellSet& allowed, const ThemePiece& piece,
                                          const PieceOrientation& orientation,
                                          const std::function<std::array<double, 2>(double)>& spot, double scale) {
  const double degrees = orientation.angle_degrees();
  const auto points = theme_details(piece.mesh);
  // The spot is asked for again at each size because a corner piece's spot moves with it.
  for (const double factor : {scale, 0.85 * scale, 0.7 * scale}) {
    const Vec2 p = spot(factor);
    const Vec2 origin = origin_for(piece, degrees, p, factor);
    bool fits = true;
    if (points) {
      for (const auto& [fx, fy] : *points) {
        // Footprint points are measured from the mesh's origin, and the centre offset is already
        // contained in `origin`, so it isn't applied again.
        const Vec2 r = rotate(degrees, {fx * piece.scale[0] * factor, fy * piece.scale[1] * factor});
        if (!allowed_at(allowed, origin[0] + r[0], origin[1] + r[1])) {
          fits = false;
          break;
        }
      }
    } else {
      fits = allowed_at(allowed, origin[0], origin[1]);
    }
    if (fits) return DetailFit{p, factor};
  }
  return std::nullopt;
}

std::vector<TerrainPlacement> theme_terrain(std::span<const TerrainRule> rules, std::span<const TerrainCell> cells) {
  // Both sets must be complete before the walk, since a cell looks at neighbours that may come
  // later in the list. A neighbour that isn't listed counts as unflagged.
  CellSet flagged;
  CellSet all;
  for (const TerrainCell& c : cells) {
    all.insert({c.x, c.y});
    if (c.flag) flagged.insert({c.x, c.y});
  }

  std::vector<TerrainPlacement> placements;
  const auto add = [&](const ThemePiece& piece, const PieceOrientation& orientation, const Vec2& spot, double t) {
    placements.push_back({orientation, &piece, origin_for(piece, orientation.angle_degrees(), spot, t), t});
  };

  for (const TerrainCell& cell : cells) {
    const std::int64_t x = cell.x;
    const std::int64_t y = cell.y;
    // Shared by all Edge and Corner rules of the cell: the first one that places a piece shuts out
    // the later ones.
    bool has_edge_piece = false;
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const TerrainRule& rule = rules[r];
      const std::uint64_t base = 256 * static_cast<std::uint64_t>(r);
      const auto piece_of = [&](std::uint64_t stream) -> const ThemePiece& {
        // A block's draw ignores the stream, so all copies of a grouped Scatter rule in a block
        // get the same piece. A group below 2 uses the cell's own draw, which also keeps zero out
        // of the division.
        const double u = rule.group >= 2
                             ? unit(floor_div(x, rule.group), floor_div(y, rule.group), base + kGroupStream)
                             : unit(x, y, stream);
        return rule.pieces[unit_index(u, rule.pieces.size())];
      };
      // Must come before any use of piece_of, which has nothing to index in an empty list.
      if (rule.pieces.empty()) continue;

      switch (rule.kind) {
        case TerrainKind::Scatter: {
          if (!cell.flag) break;
          for (std::uint64_t i = 0; i < rule.copies; ++i) {
            const std::uint64_t s = base + 8 * i;
            if (!(unit(x, y, s + kChance) < rule.chance)) continue;
            const ThemePiece& piece = piece_of(s + kPiece);
            const Vec2 spot = {static_cast<double>(x) + offset(unit(x, y, s + kOffsetX), rule.jitter),
                               static_cast<double>(y) + offset(unit(x, y, s + kOffsetY), rule.jitter)};
            const double angle = unit(x, y, s + kAngle) * 360.0;
            // Scatter skips the fit test, so its pieces may reach past the listed cells.
            add(piece, PieceOrientation::angle(angle), spot, scale_factor(unit(x, y, s + kScale), rule));
          }
          break;
        }
        case TerrainKind::Loose: {
          if (cell.flag || !(unit(x, y, base + kChance) < rule.chance)) break;
          const Vec2 spot = {static_cast<double>(x) + offset(unit(x, y, base + kOffsetX), rule.jitter),
                             static_cast<double>(y) + offset(unit(x, y, base + kOffsetY), rule.jitter)};
          const ThemePiece& piece = piece_of(base + kPiece);
          const double t = scale_factor(unit(x, y, base + kScale), rule);
          const auto orientation = PieceOrientation::angle(unit(x, y, base + kAngle) * 360.0);
          // `all` includes the flagged cells, so a footprint may reach onto them but not beyond
          // the list.
          const auto fit = fit_detail_piece(all, piece, orientation, [&](double) { return spot; }, t);
          if (fit) add(piece, orientation, fit->spot, fit->scale);
          break;
        }
        case TerrainKind::Edge: {
          if (cell.flag || has_edge_piece) break;
          std::vector<std::uint8_t> matching;
          for (std::uint8_t d = 0; d < 4; ++d)
            if (flagged.contains({x + kDirections[d][0], y + kDirections[d][1]})) matching.push_back(d);
          // The empty test must stay first, because the pick below needs at least one match.
          if (matching.empty() || !(unit(x, y, base + kChance) < rule.chance)) break;
          const std::uint8_t d = matching[unit_index(unit(x, y, base + kDirection), matching.size())];
          const ThemePiece& piece = piece_of(base + kPiece);
          const double t = scale_factor(unit(x, y, base + kScale), rule);
          // The middle of the side shared with the flagged neighbour: for cell (0, 0) and west,
          // (−0.5, 0).
          const Vec2 spot = {static_cast<double>(x) + static_cast<double>(kDirections[d][0]) / 2.0,
                             static_cast<double>(y) + static_cast<double>(kDirections[d][1]) / 2.0};
          const auto orientation = PieceOrientation::quarter_turns(d);
          const auto fit = fit_detail_piece(all, piece, orientation, [&](double) { return spot; }, t);
          // The flag is set only after a fit, so a pile that fits at no size leaves the cell open
          // to later rules.
          if (fit) {
            add(piece, orientation, fit->spot, fit->scale);
            has_edge_piece = true;
          }
          break;
        }
        case TerrainKind::Corner: {
          if (cell.flag || has_edge_piece) break;
          std::vector<std::uint8_t> matching;
          for (std::uint8_t p = 0; p < 4; ++p) {
            const auto& [a, b] = kCornerPatterns[p].directions;
            if (flagged.contains({x + kDirections[a][0], y + kDirections[a][1]}) &&
                flagged.contains({x + kDirections[b][0], y + kDirections[b][1]}))
              matching.push_back(p);
          }
          if (matching.empty() || !(unit(x, y, base + kChance) < rule.chance)) break;
          const CornerPattern& pattern =
              kCornerPatterns[matching[unit_index(unit(x, y, base + kDirection), matching.size())]];
          const ThemePiece& piece = piece_of(base + kPiece);
          const double t = scale_factor(unit(x, y, base + kScale), rule);
          const auto orientation = PieceOrientation::quarter_turns(pattern.turns);
          const double degrees = orientation.angle_degrees();
          const Vec2 corner = {static_cast<double>(x) + static_cast<double>(pattern.corner[0]) / 2.0,
                               static_cast<double>(y) + static_cast<double>(pattern.corner[1]) / 2.0};
          // The piece's origin sits on the corner at every size.
          const auto spot = [&](double factor) {
            // origin_for subtracts this same offset again. With a fixed spot the origin would
            // drift off the corner as the piece shrinks.
            const Vec2 o = rotate(degrees, scaled_offset(piece, factor));
            return Vec2{corner[0] + o[0], corner[1] + o[1]};
          };
          const auto fit = fit_detail_piece(all, piece, orientation, spot, t);
          if (fit) {
            add(piece, orientation, fit->spot, fit->scale);
            has_edge_piece = true;
          }
          break;
        }
      }
    }
  }
  return placements;
}

}  // namespace tessaloom::game
