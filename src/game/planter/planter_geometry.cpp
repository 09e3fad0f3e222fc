/*
 * Measures planter meshes and reshapes pieces along the horizontal world axes. A table of mesh
 * boxes feeds piece_footprint, which runs the box corners through the entity's scale and
 * orientation. stretch_piece asks local_axis_along which scale to change, then compares footprints
 * from before and after to keep the piece's offset and box in step. span_map computes the kind of
 * offset and scale that stretch_piece applies, and snap_quarter_turn straightens an orientation on
 * its own.
 */
#include "game/planter/planter_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

struct BoundsRow {
  std::string_view mesh;
  PlanterBounds box;
};

// Names are matched whole, so a mesh without its own row has a zero footprint. Keep the array size
// equal to the number of rows: a larger one would add rows with an empty name, which an empty mesh
// would match.
constexpr std::array<BoundsRow, 15> kBounds = {{
    {"ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", {{0.0, 0.0, 0.0}, {1.0, 0.361, 1.498}}},
    {"ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_A", {{0.0, 0.0, 0.0}, {0.5, 0.5, 1.498}}},
    {"ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_B", {{0.0, -0.027, 0.0}, {0.51, 1.981, 1.499}}},
    {"ARCH_EURO_Gardens_Hedge_Block_A", {{-0.01, -0.5, 0.0}, {0.496, 0.5, 1.382}}},
    {"ARCH_EURO_Gardens_Hedge_Gap_B", {{-0.01, -0.5, 0.0}, {0.496, 0.249, 1.372}}},
    {"ARCH_EURO_Gardens_Vegetable_PlowedField_A", {{-0.771, -0.688, -0.142}, {0.729, 0.812, 0.035}}},
    {"ARCH_MOR_Trim_A", {{0.477, -0.5, -0.326}, {0.581, 0.5, 0.179}}},
    {"FOL_DECI_Trees_C", {{-0.311, -0.34, -0.016}, {0.376, 0.436, 1.912}}},
    {"FOL_DECI_Vine_Edge_A", {{-1.159, -0.203, -0.302}, {0.57, 0.22, 0.093}}},
    {"FOL_DECI_Vine_Flowers_B", {{-0.518, -0.149, -0.016}, {1.627, 0.167, 0.049}}},
    {"FOL_DECI_Vine_Round_Base_A", {{-0.097, -0.097, -0.393}, {0.097, 0.031, 0.088}}},
    {"FOL_DECI_Vine_Round_Base_B", {{-0.258, -0.086, -0.255}, {0.27, 0.067, 0.064}}},
    {"FOL_DECI_Vine_Wall_A", {{-0.359, -0.089, -0.255}, {0.373, 0.029, 0.407}}},
    {"FOL_TROP_Palm_B", {{-0.296, -0.277, -0.022}, {0.303, 0.273, 0.635}}},
    {"FOL_TROP_Palm_C", {{-0.264, -0.246, -0.029}, {0.248, 0.247, 0.379}}},
}};

// A field with a default: equal to it, the name goes from both maps;
// otherwise the value is written, and a default only where the name had
// none (a name already in the values has the zero default).
void write_field(GameEntity& entity, const std::string& name, double value, double fallback) {
  if (value == fallback) {
    entity.properties.erase(name);
    entity.defaults.erase(name);
    return;
  }
  // This has to be asked before the write below, which would make the name present in every case.
  const bool had = entity.properties.contains(name) || entity.defaults.contains(name);
  entity.properties[name] = float_value(value);
  if (!had && fallback != 0.0) entity.defaults[name] = float_value(fallback);
}

constexpr std::array<const char*, 3> kScaleNames = {"scale.x", "scale.y", "scale.z"};

}  // namespace

std::optional<PlanterBounds> planter_mesh_bounds(std::string_view mesh) {
  for (const BoundsRow& row : kBounds)
    if (row.mesh == mesh) return row.box;
  return std::nullopt;
}

std::array<double, 3> pick_corner_triple(unsigned i, const PlanterBounds& box) {
  return {(i & 1) ? box.max[0] : box.min[0], (i & 2) ? box.max[1] : box.min[1], (i & 4) ? box.max[2] : box.min[2]};
}

PieceBox piece_footprint(const GameEntity& entity) {
  const auto box = planter_mesh_bounds(entity_mesh(entity));
  if (!box) return {0.0, 0.0, 0.0, 0.0};
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting from inverted infinities lets the first corner set both edges.
  PieceBox f{inf, inf, -inf, -inf};
  // All eight corners are needed, since a tilted piece can bring its height into x or y. A NaN
  // coordinate is left out, as it would otherwise spoil the minimum or maximum.
  for (unsigned i = 0; i < 8; ++i) {
    const Offset3 p = entity_scale_orientation(entity, pick_corner_triple(i, *box));
    if (!std::isnan(p[0])) f[0] = std::min(f[0], p[0]), f[2] = std::max(f[2], p[0]);
    if (!std::isnan(p[1])) f[1] = std::min(f[1], p[1]), f[3] = std::max(f[3], p[1]);
  }
  return f;
}

void snap_quarter_turn(GameEntity& entity) {
  const double x = read_number(entity, "orientation.x", 0.0);
  const double y = read_number(entity, "orientation.y", 0.0);
  const double z = read_number(entity, "orientation.z", 0.0);
  const double w = read_number(entity, "orientation.w", 1.0);
  const double yaw = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (y * y + z * z));
  // fmod keeps the sign, so negative turns are lifted by four: a yaw of -90 degrees rounds to -1
  // and becomes 3.
  double k = std::fmod(std::round(yaw / 1.5707963267948966), 4.0);
  if (k < 0) k += 4.0;
  // NaN is caught before the cast, because converting it to an integer is undefined. It ends up as
  // no turn.
  const unsigned turn = std::isnan(k) ? 0u : static_cast<unsigned>(std::clamp(k, 0.0, 255.0));
  constexpr double h = 0.7071067811865476;
  const std::array<std::array<double, 4>, 4> turns = {{{0, 0, 0, 1}, {0, 0, h, h}, {0, 0, 1, 0}, {0, 0, -h, h}}};
  const auto& q = turns[std::min(turn, 3u)];
  // Tilt about x and y is dropped here. Components equal to their default are erased, so a piece
  // snapped to turn 0 keeps no orientation fields.
  write_field(entity, "orientation.x", q[0], 0.0);
  write_field(entity, "orientation.y", q[1], 0.0);
  write_field(entity, "orientation.z", q[2], 0.0);
  write_field(entity, "orientation.w", q[3], 1.0);
}

std::optional<std::uint8_t> local_axis_along(const GameEntity& entity, std::uint8_t w) {
  for (std::uint8_t k = 0; k < 3; ++k) {
    const double s = read_number(entity, kScaleNames[k], 1.0);
    // A zero scale flattens the axis and would make the division below meaningless.
    if (s == 0.0) continue;
    Offset3 unit{0.0, 0.0, 0.0};
    unit[k] = 1.0;
    const Offset3 v = entity_scale_orientation(entity, unit);
    // Dividing by the scale leaves the direction's share along w, in either sense. 0.95 allows a
    // lean of about 18 degrees, and no two axes of a rotation can both reach it, so the order of
    // the search doesn't matter.
    if (std::abs(v[w] / s) >= 0.95) return k;
  }
  return std::nullopt;
}

void stretch_piece(PlanterPiece& piece, std::uint8_t w, double a, double b, bool keep_face, double sign) {
  // The identity map leaves early, so an unstretched piece gains no scale field.
  if (a == 0.0 && b == 1.0) return;
  // The other horizontal axis, which means w must be 0 or 1.
  const std::uint8_t o = 1 - w;
  double* offset[2] = {&piece.offset_x, &piece.offset_y};
  auto& box = piece.box;
  const auto k = local_axis_along(piece.template_entity, w);
  if (!k) {
    // With no axis to scale, the centre goes where the map sends it and the size stays. For a =
    // 0.2, b = 2 and a centre at 0.5, d is 0.2 + 1 - 0.5 = 0.7.
    const double centre = (box[w] + box[w + 2]) / 2.0;
    const double d = a + b * centre - centre;
    *offset[w] += d, box[w] += d, box[w + 2] += d;
    return;
  }
  // Measured before the scale is written, since the corrections below need the old footprint.
  const PieceBox before = piece_footprint(piece.template_entity);
  GameEntity& entity = piece.template_entity;
  const std::string name = kScaleNames[*k];
  const PropertyValue* current = entity_property(entity, name);
  const bool had = current || entity.defaults.contains(name);
  const bool numeric =
      current && (variant_of(*current) == PropertyVariant::Float || variant_of(*current) == PropertyVariant::Int);
  // An existing numeric scale is multiplied, so repeated stretches build up. Anything else is
  // treated as 1.
  const double scaled = numeric ? b * read_number(entity, name, 1.0) : b;
  entity.properties[name] = float_value(scaled);
  if (!had) entity.defaults[name] = float_value(1.0);
  const PieceBox after = piece_footprint(entity);
  // A piece that leans a little changes its extent across the stretch too, so the box takes on the
  // footprint's growth there.
  box[o] += after[o] - before[o];
  box[o + 2] += after[o + 2] - before[o + 2];
  if (keep_face) {
    // A positive sign holds the high face still and any other sign the low one. The offset and
    // both box edges move together to put that face back.
    const std::uint8_t u = sign > 0 ? o + 2 : o;
    const double shift = before[u] - after[u];
    *offset[o] += shift, box[o] += shift, box[o + 2] += shift;
  }
  *offset[w] = *offset[w] * b + a;
  // The box is offset plus footprint, and only the offset follows the map, so the old footprint's
  // scaled share is swapped for the new one. With offset 0.25, footprint -0.5 to 0.5, a = 0.1 and
  // b = 2, the offset becomes 0.6 and the box -0.4 to 1.6.
  box[w] = box[w] * b + a + after[w] - before[w] * b;
  box[w + 2] = box[w + 2] * b + a + after[w + 2] - before[w + 2] * b;
}

AxisMap span_map(double lo, double hi, double low, double high) {
  const double length = hi - lo;
  if (length == 0.0) return {};
  // Carrying [0, 0.5] onto [-0.5, 0.5] gives scale 2 and offset -0.5.
  const double scale = (high - low) / length;
  const double offset = low - lo * scale;
  // A tiny but nonzero length can still overflow the division, and NaN input passes the zero test,
  // so both results are checked.
  if (!std::isfinite(scale) || !std::isfinite(offset)) return {};
  return {offset, scale};
}

}  // namespace tessaloom::game
