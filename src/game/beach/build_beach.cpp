/*
 * Builds one beach cell by appending placements to the caller's list: a core first, a column if a
 * side is open, then the pieces of one chosen top. The choice narrows a list in stages: tops with
 * land on the same sides, the best cover of the open sides, the best agreement on the diagonals,
 * none that a side neighbour already has, then a pick by position. The pick goes into `chosen`, so
 * the order in which a layer's cells are built affects the result. would_place decides both what
 * counts as cover and what is placed.
 */
#include "game/beach/build_beach.h"

#include <algorithm>
#include <array>

#include "game/objects/position_random.h"
#include "game/theme/turns.h"

namespace tessaloom::game {
namespace {

// Each pair is a distance outward from the cell's centre and an offset along the side. The
// distances lie past the core's 0.25 on an open side and short of the cell's edge at 0.5.
constexpr std::array<std::array<double, 2>, 6> kProbe = {{{0.3, -0.35}, {0.3, 0.0}, {0.3, 0.35},
                                                           {0.45, -0.35}, {0.45, 0.0}, {0.45, 0.35}}};
// The order is that of the mask's bits in build_beach: side i here is bit i there.
constexpr std::array<std::array<std::int64_t, 2>, 4> kSides = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
constexpr std::array<std::array<std::int64_t, 2>, 4> kDiagonals = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

// Adds as unsigned, so a neighbour of a cell at the end of the range wraps round; signed overflow
// would be undefined.
std::int64_t add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

MeshBounds bounds_or(const IslandCatalogue& catalogue, std::string_view mesh, const MeshBounds& fallback) {
  const auto found = island_mesh_bounds(mesh, catalogue.bounds ? *catalogue.bounds : island_bounds());
  return found ? *found : fallback;
}

// Whether step by step a piece of this top, turned by r, may stand at the
// cell: what it covers of the template's ground must be land here too, and
// pieces of other levels' tops only when they are rocks; deep ones only
// where the layer allows them.
bool would_place(const TopPiece& piece, const IslandTop& top, std::uint8_t r, std::uint8_t variant, std::int64_t x,
                 std::int64_t y, const CellTest& is_land, bool allow_deep) {
  for (const IslandCell& c : piece.covered) {
    // The covered cells are in the template's frame. One that wasn't ground there sets no
    // condition here; the others are turned by r before they are looked up.
    if (!top.around.contains(c)) continue;
    const auto t = rot_cell(c.first, c.second, r);
    if (!is_land(add(x, t[0]), add(y, t[1]))) return false;
  }
  const bool own = top.level == variant;
  if (allow_deep) return own || piece.rock;
  return own ? !piece.deep : (piece.rock && !piece.deep);
}

Placement tinted_placement(const GameEntity& entity, const Vec3& position, const Vec3& scale, std::uint8_t turns,
                           bool tinted, const BeachTints& tints) {
  Placement p;
  p.template_entity = &entity;
  p.position = position;
  p.scale = scale;
  p.turns = turns;
  p.tinted = tinted;
  if (tinted) p.tint_a = tints.a, p.tint_b = tints.b;
  return p;
}

}  // namespace

BeachTints beach_tints(std::uint8_t variant) {
  switch (variant) {
    case 0: return {{0.73, 0.319, 0.102}, {0.701, 0.223, 0.053}};
    case 1: return {{0.162, 0.133, 0.078}, {0.068, 0.141, 0.027}};
    case 2: return {{0.305, 0.22, 0.171}, {0.246, 0.198, 0.136}};
    default: return {{0.86, 0.85, 0.8}, {0.92, 0.91, 0.86}};
  }
}

BeachOutcome build_beach(const IslandCatalogue& catalogue, std::uint8_t variant, std::int64_t x, std::int64_t y,
                         const CellTest& is_land, bool allow_deep, ChosenTops& chosen, std::vector<Placement>& out) {
  // The variant indexes the catalogue's lists below, so it is kept within 0 to 3; 5 becomes 1.
  variant &= 3;
  const bool e = is_land(add(x, 1), y), n = is_land(x, add(y, 1)), w = is_land(add(x, -1), y),
             s = is_land(x, add(y, -1));
  // Land to the east and west gives 1 + 4 = 5; an enclosed cell gives 15.
  const std::uint8_t mask = std::uint8_t((e ? 1 : 0) | (n ? 2 : 0) | (w ? 4 : 0) | (s ? 8 : 0));
  const BeachTints tints = beach_tints(variant);
  const double fx = static_cast<double>(x), fy = static_cast<double>(y);
  const double height = catalogue.heights[variant];

  const MeshBounds core = bounds_or(catalogue, core_mesh(variant), {{-1.5, -1.5, -0.1}, {1.5, 1.5, 0.0}});
  // Towards land the core reaches 0.51, just past the cell's edge, so two cores facing each other
  // overlap by 0.02. With land only to the east it is 0.25 + 0.51 = 0.76 wide.
  const double left = w ? 0.51 : 0.25, right = e ? 0.51 : 0.25, down = s ? 0.51 : 0.25, up = n ? 0.51 : 0.25;
  const Vec3 core_scale = {(left + right) / (core.max[0] - core.min[0]), (down + up) / (core.max[1] - core.min[1]),
                           0.002 / (core.max[2] - core.min[2])};
  // Side neighbours differ in parity, so their overlapping cores lie at different heights. The
  // unsigned sum keeps the parity right for negative cells too.
  const double dip = ((static_cast<std::uint64_t>(x) + static_cast<std::uint64_t>(y)) & 1) ? 0.004 : 0.0;
  // Subtracting the scaled minimum puts the mesh's low corner at the wanted edge wherever its own
  // origin is; in z the maximum is used, so the top face lands on the surface.
  out.push_back(tinted_placement(catalogue.cores[variant],
                                 {fx - left - core.min[0] * core_scale[0], fy - down - core.min[1] * core_scale[1],
                                  height - dip - core.max[2] * core_scale[2]},
                                 core_scale, 0, true, tints));

  if (mask != 15) {
    const MeshBounds col = bounds_or(catalogue, "ISLE_Rocky_Column_A", {{-0.5, -0.5, -1.0}, {0.5, 0.5, 0.0}});
    // The column runs from -1.05 to 0.01 below the surface. That stays under the core, whose
    // underside is at most 0.004 + 0.002 = 0.006 down.
    const double lo_x = w ? -0.5 : -0.38, lo_y = s ? -0.5 : -0.38, hi_x = e ? 0.5 : 0.38, hi_y = n ? 0.5 : 0.38;
    const Vec3 scale = {(hi_x - lo_x) / (col.max[0] - col.min[0]), (hi_y - lo_y) / (col.max[1] - col.min[1]),
                        (height - 0.01 + 1.05) / (col.max[2] - col.min[2])};
    out.push_back(tinted_placement(
        catalogue.columns[variant],
        {fx + lo_x - col.min[0] * scale[0], fy + lo_y - col.min[1] * scale[1], -1.05 - col.min[2] * scale[2]}, scale,
        0, true, tints));
  }

  // Tops of the variant's own level come first, and those of any level serve only when it has none
  // for this mask. With neither, the core and column stay placed and `chosen` is left alone.
  const std::vector<TurnedTop>* listed = &catalogue.by_level_sides[variant][mask];
  if (listed->empty()) listed = &catalogue.by_sides[mask];
  if (listed->empty()) return {false, 0};

  // The probe points, already turned back by each r into the tops' frames.
  std::array<std::vector<Point2>, 4> probes;
  for (unsigned side = 0; side < 4; ++side) {
    if (mask >> side & 1u) continue;
    const double dx = static_cast<double>(kSides[side][0]), dy = static_cast<double>(kSides[side][1]);
    for (const auto& [a, c] : kProbe) {
      // The distance runs along the side's direction and the offset across it: for north, (0.3,
      // -0.35) becomes (-0.35, 0.3).
      const double px = a * dx + c * dy, py = a * dy - c * dx;
      for (std::uint8_t r = 0; r < 4; ++r) {
        // Turning by 4 - r undoes a turn by r, so outlines can be tested as they are stored; the
        // mask keeps r = 0 at 0.
        const Turned2 t = rot_r(px, py, static_cast<std::uint8_t>((4 - r) & 3));
        probes[r].push_back({t[0], t[1]});
      }
    }
  }

  struct Scored {
    TurnedTop turned;
    std::size_t coverage = 0;
    std::size_t agreement = 0;
  };
  std::vector<Scored> scored;
  scored.reserve(listed->size());
  for (const TurnedTop& t : *listed) {
    const IslandTop& top = catalogue.tops[t.top];
    Scored sc{t, 0, 0};
    for (const Point2& p : probes[t.r]) {
      for (const TopPiece& piece : top.pieces) {
        if (!piece.outline) continue;
        // A piece that would be left out here can't count as cover. The break below counts a point
        // once however many pieces lie over it.
        if (!would_place(piece, top, t.r, variant, x, y, is_land, allow_deep)) continue;
        if (inside_footprint(*piece.outline, p)) {
          ++sc.coverage;
          break;
        }
      }
    }
    for (const auto& d : kDiagonals) {
      const auto turned = rot_cell(d[0], d[1], t.r);
      // The mask knows only the four sides, so the corners are compared here, for a score of 0 to
      // 4.
      if (top.around.contains({d[0], d[1]}) == is_land(add(x, turned[0]), add(y, turned[1]))) ++sc.agreement;
    }
    scored.push_back(sc);
  }
  std::size_t best_coverage = 0;
  for (const Scored& sc : scored) best_coverage = std::max(best_coverage, sc.coverage);
  // Cover outranks agreement: a top with cover 6 and agreement 0 beats one with 5 and 4.
  std::erase_if(scored, [&](const Scored& sc) { return sc.coverage != best_coverage; });
  std::size_t best_agreement = 0;
  for (const Scored& sc : scored) best_agreement = std::max(best_agreement, sc.agreement);
  std::erase_if(scored, [&](const Scored& sc) { return sc.agreement != best_agreement; });

  std::array<std::optional<std::size_t>, 4> neighbour_tops;
  for (unsigned side = 0; side < 4; ++side) {
    const auto found = chosen.find({add(x, kSides[side][0]), add(y, kSides[side][1])});
    if (found != chosen.end()) neighbour_tops[side] = found->second;
  }
  // A neighbour's top is ruled out in every turn, as only its index is compared. Tops dropped
  // above don't come back, so the list can end up empty.
  std::erase_if(scored, [&](const Scored& sc) {
    return std::find(neighbour_tops.begin(), neighbour_tops.end(), std::optional(sc.turned.top)) !=
           neighbour_tops.end();
  });
  if (scored.empty()) return {false, 0};

  // The pick depends on the position and the candidates alone, so the same layer built in the same
  // order comes out the same.
  const TurnedTop pick = scored[unit_index(position_unit(x, y, 0, 401), scored.size())].turned;
  chosen[{x, y}] = pick.top;
  const IslandTop& top = catalogue.tops[pick.top];
  for (const TopPiece& piece : top.pieces) {
    if (!would_place(piece, top, pick.r, variant, x, y, is_land, allow_deep)) continue;
    const Turned2 t = rot_r(piece.offset[0], piece.offset[1], pick.r);
    out.push_back(tinted_placement(piece.variants[variant], {fx + t[0], fy + t[1], piece.z}, {1.0, 1.0, 1.0}, pick.r,
                                   piece.tinted[variant], tints));
  }
  return {true, static_cast<std::size_t>(top.level)};
}

std::vector<std::string> island_ground_textures(const IslandCatalogue& catalogue, std::uint8_t variant,
                                                const std::set<std::size_t>& used_levels) {
  const bool green = (variant & 3) == 1;
  std::vector<std::string> names = {"TER_GRND_Rock_A-DIFFR",
                                    green ? "TER_GRND_Grass_A-DIFFR" : "TER_GRND_Pebble_A-DIFFR",
                                    "TER_GRND_Dirt_A-normal",
                                    green ? "TER_GRND_Grass_A-normal" : "TER_GRND_Pebble_A-normal",
                                    "IslandMASKS_A",
                                    "IslandMASKS_B",
                                    "ScrapeFX_MASK_A",
                                    "white",
                                    "black",
                                    "default"};
  // The set yields its levels in ascending order; a level without a texture list adds nothing.
  for (const std::size_t level : used_levels)
    if (level < catalogue.textures.size())
      names.insert(names.end(), catalogue.textures[level].begin(), catalogue.textures[level].end());
  return names;
}

}  // namespace tessaloom::game
