/*
 * Appends one floor tile for a cell to `out`, then the decorations of a catalogue cell with
 * similar walls. The open masks choose the tile and its turn; the walled masks choose the template
 * cell and the turn that brings its walls onto the real ones. The random choices come from
 * `position_unit` at the cell's coordinates, so a cell is dressed the same way each time.
 * Placements point into the catalogue, which has to outlive them.
 */
#include "game/garden/decorate_garden.h"

#include <fmt/format.h>

#include <array>
#include <bit>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/objects/position_random.h"
#include "game/theme/detail_footprints.h"
#include "game/theme/piece_readers.h"
#include "game/theme/turns.h"

namespace tessaloom::game {
namespace {

struct FlowerBox {
  std::string_view mesh;
  double min_x, min_y, min_z, max_x, max_y, max_z;
};

constexpr std::array<FlowerBox, 10> kFlowerBoxes = {{
    {"FOL_DECI_Filler_B", -0.624, -0.326, -0.124, 0.677, 0.873, 0.534},
    {"FOL_DECI_Filler_C", -0.596, -0.307, -0.124, 0.849, 1.737, 0.432},
    {"FOL_DECI_Filler_E", -0.716, -1.907, -0.161, 0.664, 1.371, 0.387},
    {"FOL_DECI_Filler_Leaf_Detail_C", -0.739, -0.128, -0.061, 0.298, 1.138, 0.156},
    {"FOL_DECI_Vine_Flowers_A", -0.518, -0.178, -0.016, 0.228, 0.181, 0.049},
    {"FOL_DECI_Vine_Flowers_B", -0.518, -0.149, -0.016, 1.627, 0.167, 0.049},
    {"FOL_Flower_Star_Group_B", -0.118, -0.239, -0.136, 0.816, 0.423, 0.233},
    {"FOL_Flower_Violet_A", -0.21, -0.197, -0.116, 0.179, 0.206, 0.26},
    {"FOL_Flower_Violet_B", -0.308, -0.215, -0.088, 0.272, 0.279, 0.225},
    {"FOL_Flower_Violet_C", -0.17, -0.148, -0.158, 0.128, 0.191, 0.247},
}};

// A mesh outside the table gets a zero centre, so such a flower is measured from its own origin.
Offset3 flower_centre(std::string_view mesh) {
  for (const FlowerBox& b : kFlowerBoxes)
    if (b.mesh == mesh) return {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2, (b.min_z + b.max_z) / 2};
  return {0.0, 0.0, 0.0};
}

// `mesh` must be a key of `catalogue.pieces`, as the lookup isn't checked; `garden_pieces` adds
// the marble tile and the border names used here.
void place_piece(const GardenCatalogue& catalogue, std::string_view mesh, std::int64_t x, std::int64_t y,
                 std::uint8_t r, std::vector<Placement>& out) {
  const GardenPiece& piece = catalogue.pieces.find(mesh)->second;
  Placement p;
  p.template_entity = &piece.entity;
  p.position = {static_cast<double>(x), static_cast<double>(y), piece.base_height + 0.01};
  p.turns = r;
  out.push_back(p);
}

struct TileChoice {
  std::span<const std::string_view> list;
  std::uint8_t r = 0;
};

// Side bit i lies i quarter turns from +x, and corner bit i lies between sides i and i + 1. One of
// the masks must be non-zero: the caller handles the cell with neither, for which there would be
// no corner bit to find.
TileChoice border_choice(std::uint8_t open_sides, std::uint8_t open_corners) {
  if (open_sides == 0) {
    const auto has = [&](unsigned a, unsigned b) { return (open_corners >> a & 1u) && (open_corners >> b & 1u); };
    // Two neighbouring corners share one double piece. All four open (15) stop at this first test
    // with 0 turns; two opposite corners (5) fail all four tests and get a single corner piece at
    // the lowest set bit.
    if (has(0, 3)) return {kDoubleCornerSuffixes, 0};
    if (has(0, 1)) return {kDoubleCornerSuffixes, 1};
    if (has(1, 2)) return {kDoubleCornerSuffixes, 2};
    if (has(2, 3)) return {kDoubleCornerSuffixes, 3};
    return {kSingleCornerSuffixes, static_cast<std::uint8_t>(std::countr_zero(unsigned(open_corners)))};
  }
  switch (open_sides) {
    case 1: return {kEdgeSuffixes, 0};
    case 2: return {kEdgeSuffixes, 1};
    case 4: return {kEdgeSuffixes, 2};
    case 8: return {kEdgeSuffixes, 3};
    case 3: return {kCornerSuffixes, 0};
    case 6: return {kCornerSuffixes, 1};
    case 12: return {kCornerSuffixes, 2};
    case 9: return {kCornerSuffixes, 3};
    case 10: return {kDoubleSuffixes, 0};
    case 5: return {kDoubleSuffixes, 1};
    // A cap has one side that isn't open. In 11 that is bit 2, and each turn moves it up one bit,
    // so 7, with bit 3 clear, takes 1 turn.
    case 11: return {kCapSuffixes, 0};
    case 7: return {kCapSuffixes, 1};
    case 14: return {kCapSuffixes, 2};
    case 13: return {kCapSuffixes, 3};
    default: return {kSquareSuffixes, 0};
  }
}

template <class T>
const T& pick(const std::vector<T>& list, double u) {
  return list[unit_index(u, list.size())];
}

struct Template {
  const GardenCell* cell = nullptr;
  std::uint8_t r = 0;
};

// Stops at the first turn where some cell's walls match exactly, even if no inner corners fit
// there; corners only decide between cells at the same turn. The result is empty when even the
// fallback finds no cell.
std::optional<Template> template_cell(const GardenCatalogue& catalogue, std::int64_t x, std::int64_t y,
                                      std::uint8_t walled_sides, std::uint8_t walled_corners) {
  const double u = position_unit(x, y, 0, 2);
  for (std::uint8_t r = 0; r < 4; ++r) {
    std::vector<const GardenCell*> exact, fit;
    for (const GardenCell& cell : catalogue.floor_cells) {
      if (rotl4(cell.walled_sides, r) != walled_sides) continue;
      exact.push_back(&cell);
      // A template's inner corner needs a wall in the real cell too: corner 1 at 0 turns against
      // walled corners 4 leaves bit 0 over, so it doesn't fit.
      if ((rotl4(cell.inner_corners, r) & ~walled_corners & 15u) == 0) fit.push_back(&cell);
    }
    if (!fit.empty()) return Template{pick(fit, u), r};
    if (!exact.empty()) return Template{pick(exact, u), r};
  }
  int most = -1;
  // For walls 3, a cell walled on 1 qualifies, but 4 or 5 would put a wall on an open side.
  // Starting at -1 keeps "no cell" apart from a cell without walls.
  for (const GardenCell& cell : catalogue.floor_cells)
    if ((cell.walled_sides & ~walled_sides) == 0) most = std::max(most, std::popcount(unsigned(cell.walled_sides)));
  if (most < 0) return std::nullopt;
  std::vector<const GardenCell*> subset;
  for (const GardenCell& cell : catalogue.floor_cells)
    if ((cell.walled_sides & ~walled_sides) == 0 && std::popcount(unsigned(cell.walled_sides)) == most)
      subset.push_back(&cell);
  return Template{pick(subset, u), 0};
}

bool is_flower(std::string_view mesh) {
  return starts_with_any(mesh, {"FOL_DECI_Filler_", "FOL_Flower_", "FOL_DECI_Vine_Flowers_"});
}

}  // namespace

void decorate_garden(const GardenCatalogue& catalogue, std::int64_t x, std::int64_t y, std::uint8_t open_sides,
                     std::uint8_t open_corners, std::uint8_t walled_sides, std::uint8_t walled_corners,
                     const LayerCellSet& wall_cells, const CellTest& decoration_allowed, std::vector<Placement>& out) {
  open_sides &= 15;
  open_corners &= 15;
  if (open_sides == 0 && open_corners == 0) {
    place_piece(catalogue, kMarbleTile, x, y, position_unit(x, y, 0, 3) < 0.5 ? 0 : 2, out);
  } else {
    const TileChoice choice = border_choice(open_sides, open_corners);
    const std::string_view suffix = choice.list[unit_index(position_unit(x, y, 0, 1), choice.list.size())];
    place_piece(catalogue, fmt::format("{}{}", kBorderPrefix, suffix), x, y, choice.r, out);
  }

  const auto chosen = template_cell(catalogue, x, y, walled_sides & 15, walled_corners & 15);
  if (!chosen) return;
  const GardenCell& cell = *chosen->cell;
  const std::uint8_t r = chosen->r;
  const double fx = static_cast<double>(x), fy = static_cast<double>(y);
  for (const GardenDecoration& d : cell.decorations) {
    const std::string mesh = entity_mesh(d.entity);
    if (is_flower(mesh)) {
      // Flowers are tested in the template's own frame, before the turn, because
      // `cell.walled_sides` is unturned as well.
      const Offset3 t = entity_scale_orientation(d.entity, flower_centre(mesh));
      const double px = d.dx + t[0], py = d.dy + t[1];
      const unsigned ws = cell.walled_sides;
      if (((ws & 1u) && px >= 0.2) || ((ws & 2u) && py >= 0.2) || ((ws & 4u) && px <= -0.2) ||
          ((ws & 8u) && py <= -0.2))
        continue;
    } else {
      const Turned2 turned = rot_r(d.dx, d.dy, r);
      const double px = fx + turned[0], py = fy + turned[1];
      std::vector<Point2> points;
      if (const auto details = theme_details(mesh)) {
        for (const Point2& ab : *details) {
          const Offset3 local = entity_scale_orientation(d.entity, {ab[0], ab[1], 0.0});
          const Turned2 w = rot_r(local[0], local[1], r);
          points.push_back({px + w[0], py + w[1]});
        }
      } else {
        points.push_back({px, py});
      }
      // One footprint point on a cell that is neither wall nor allowed drops the whole decoration.
      // When the mesh has listed details, only those points are tested, not its origin.
      bool allowed = true;
      for (const Point2& w : points) {
        const std::int64_t cx = snap(w[0]), cy = snap(w[1]);
        if (!wall_cells.contains(cx, cy) && !decoration_allowed(cx, cy)) {
          allowed = false;
          break;
        }
      }
      if (!allowed) continue;
    }
    const Turned2 offset = rot_r(d.dx, d.dy, r);
    Placement p;
    p.template_entity = &d.entity;
    p.position = {fx + offset[0], fy + offset[1], d.z + 0.01};
    p.turns = r;
    out.push_back(p);
  }
}

}  // namespace tessaloom::game
