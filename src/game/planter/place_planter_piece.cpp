/*
 * Turns one catalogue piece into a Placement in the level and appends it to out. The fill maps
 * work in the cell's unturned frame, so they change offset and scale first; the quarter turns
 * follow, and the cell's position is added last. Vine flowers also draw a tint pair through
 * flower_tint, using a counter in the shared context, so the order of calls decides which flower
 * gets which tint. Each Placement points into the piece it came from, so the piece has to outlive
 * out.
 */
#include "game/planter/place_planter_piece.h"

#include <algorithm>
#include <cmath>

#include "game/objects/position_random.h"
#include "game/theme/piece_readers.h"
#include "game/theme/turns.h"

namespace tessaloom::game {

// The table is built on the first call and lives until the program ends, so references to its
// pairs stay valid.
const FlowerTints& builtin_flower_tints() {
  // Group 3 beyond its first three pairs is spread evenly over the violet
  // ranges of the game's own flowers.
  static const FlowerTints tints = {{
      {{{0.48084643483161926, 0.1012585461139679, 0.08383871614933014},
        {0.5905486345291138, 0.09479624032974243, 0.0746774971485138}}},
      {{{0.08383871614933014, 0.48084643483161926, 0.39527297019958496},
        {0.03183629363775253, 0.5659847855567932, 0.42908114194869995}}},
      {{{0.7883506417274475, 0.6810593605041504, 0.618895411491394},
        {0.7883506417274475, 0.6810593605041504, 0.618895411491394}}},
      {
     {{0.3243655562400818, 0.01895148865878582, 0.5681662559509277},
      {0.5951460003852844, 0.02670791558921337, 0.6255009174346924}},
     {{0.32780128717422485, 0.047880880534648895, 0.42464056611061096},
      {0.46307373046875, 0.11147000640630722, 0.5212188959121704}},
     {{0.4146515429019928, 0.11086665093898773, 0.774979829788208},
      {0.5640162229537964, 0.0, 0.49703601002693176}},
     {{0.2637, 0.0685, 0.4826}, {0.3918, 0.0206, 0.4416}},
     {{0.2128, 0.0256, 0.7567}, {0.6440, 0.1609, 0.5942}},
     {{0.1619, 0.2054, 0.6531}, {0.5095, 0.0618, 0.4571}},
     {{0.1110, 0.1626, 0.5495}, {0.3750, 0.2021, 0.6096}},
     {{0.5622, 0.1197, 0.4460}, {0.6272, 0.1030, 0.4725}},
     {{0.5113, 0.0769, 0.7200}, {0.4927, 0.0040, 0.6251}},
     {{0.4604, 0.0341, 0.6165}, {0.3582, 0.1442, 0.4880}},
     {{0.4096, 0.2138, 0.5129}, {0.6104, 0.0452, 0.6405}},
     {{0.3587, 0.1710, 0.4093}, {0.4759, 0.1854, 0.5035}},
     {{0.3078, 0.1282, 0.6834}, {0.3413, 0.0864, 0.6560}},
     {{0.2569, 0.0853, 0.5798}, {0.5936, 0.2266, 0.5189}},
     {{0.2060, 0.0425, 0.4762}, {0.4591, 0.1276, 0.6714}},
     {{0.1551, 0.2223, 0.7503}, {0.7113, 0.0285, 0.5344}},
     {{0.1042, 0.1794, 0.6467}, {0.5768, 0.1688, 0.6869}},
     {{0.5555, 0.1366, 0.5432}, {0.4423, 0.0697, 0.5498}},
     {{0.5046, 0.0938, 0.4396}, {0.6945, 0.2100, 0.7024}},
     {{0.4537, 0.0509, 0.7136}, {0.5600, 0.1109, 0.5653}},
     {{0.4028, 0.0081, 0.6101}, {0.4255, 0.0119, 0.7178}},
     {{0.3519, 0.1879, 0.5065}, {0.6777, 0.1521, 0.5808}},
     {{0.3010, 0.1450, 0.4029}, {0.5432, 0.0531, 0.4437}},
     {{0.2501, 0.1022, 0.6770}, {0.4087, 0.1933, 0.5962}},
     {{0.1993, 0.0594, 0.5734}, {0.6609, 0.0943, 0.4591}},
     {{0.1484, 0.0165, 0.4698}, {0.5264, 0.2345, 0.6117}},
     {{0.0975, 0.1963, 0.7439}, {0.3918, 0.1355, 0.4746}},
     {{0.5487, 0.1535, 0.6403}, {0.6441, 0.0364, 0.6271}},
     {{0.4978, 0.1106, 0.5368}, {0.5096, 0.1767, 0.4901}},
     {{0.4469, 0.0678, 0.4332}, {0.3750, 0.0776, 0.6426}},
     {{0.3960, 0.0250, 0.7072}, {0.6273, 0.2179, 0.5055}},
     {{0.3452, 0.2047, 0.6037}, {0.4928, 0.1188, 0.6580}},
     {{0.2943, 0.1619, 0.5001}, {0.3582, 0.0198, 0.5210}},
     {{0.2434, 0.1191, 0.7741}, {0.6105, 0.1600, 0.6735}},
     {{0.1925, 0.0762, 0.6706}, {0.4760, 0.0610, 0.5364}},
     {{0.1416, 0.0334, 0.5670}, {0.3414, 0.2012, 0.6890}},
     {{0.0907, 0.2132, 0.4635}, {0.5937, 0.1022, 0.5519}},
     {{0.5419, 0.1703, 0.7375}, {0.4592, 0.0031, 0.7044}},
     {{0.4911, 0.1275, 0.6339}, {0.7114, 0.1434, 0.5673}},
     {{0.4402, 0.0847, 0.5304}, {0.5769, 0.0443, 0.7199}},
     {{0.3893, 0.0418, 0.4268}, {0.4423, 0.1846, 0.5828}},
     {{0.3384, 0.2216, 0.7008}, {0.6946, 0.0855, 0.4457}},
     {{0.2875, 0.1788, 0.5973}, {0.5601, 0.2258, 0.5983}},
      },
  }};
  return tints;
}

// The draw depends on the cell and n alone, so rebuilding a cell gives the same tints, while a
// different n gives another flower of that cell its own draw.
const TintPair& flower_tint(const FlowerTints& tints, std::int64_t x, std::int64_t y, std::uint64_t n) {
  return tint_for_unit(tints, position_unit(x, y, 0, 31 + n));
}

// The whole part of 4u picks the group and its fraction the entry, so each group gets a quarter of
// the range however many pairs it holds. For u = 0.875, v is 3.5: group 3, and with five entries
// floor(5 × 0.5) = entry 2. Expects u from 0 to 1 and no empty group.
const TintPair& tint_for_unit(const FlowerTints& tints, double u) {
  const double v = 4.0 * u;
  // The clamp matters at u = 1, where v is 4 and would index past the last group.
  const std::size_t group = std::min<std::size_t>(static_cast<std::size_t>(v), 3);
  const auto& entries = tints[group];
  const double m = static_cast<double>(entries.size());
  const std::size_t entry =
      std::min<std::size_t>(static_cast<std::size_t>(std::floor(m * (v - std::trunc(v)))), entries.size() - 1);
  return entries[entry];
}

void place_planter_piece(FillContext& context, const PlanterPiece& piece, std::uint8_t turns, bool trim_check,
                         std::uint8_t side, std::vector<Placement>& out) {
  const GameEntity& entity = piece.template_entity;
  const std::string mesh = entity_mesh(entity);
  double kx = piece.offset_x, ky = piece.offset_y;
  Vec3 factors{1.0, 1.0, 1.0};
  // Only the low two bits count, so a turn of 5 is the same as 1.
  std::uint8_t r = turns & 3;

  if (trim_check && mesh.starts_with(kTrimPrefix)) {
    // Follows the trim's own x axis through its orientation and the turn. It has to point outward
    // on sides 0 and 2, and toward −y on both 1 and 3; a zero component fails the test.
    const Offset3 d = entity_scale_orientation(entity, {1.0, 0.0, 0.0});
    const auto [dx, dy] = rot_r(d[0], d[1], r);
    const bool keep = (side == 0 && dx > 0) || (side == 2 && dx < 0) || ((side == 1 || side == 3) && dy < 0);
    if (!keep) {
      // Flipping bit 1 adds a half turn, swapping 0 with 2 and 1 with 3.
      r ^= 2;
      if (const auto box = planter_mesh_bounds(mesh)) {
        const Offset3 c = entity_scale_orientation(
            entity, {(box->min[0] + box->max[0]) / 2.0, (box->min[1] + box->max[1]) / 2.0,
                     (box->min[2] + box->max[2]) / 2.0});
        kx += 2.0 * c[0], ky += 2.0 * c[1];
      }
    }
  }

  const FillRecord* record = nullptr;
  // Pieces assigned to a side never take a fill map, whatever their mesh. For the others the first
  // record with a matching prefix wins, and without one the factors stay 1.
  if (!piece.side) {
    if (mesh.starts_with(context.records[0].prefix)) record = &context.records[0];
    else if (mesh.starts_with(context.records[1].prefix)) record = &context.records[1];
  }
  if (record) {
    // When a local axis lies along x, scaling that axis and mapping the origin carries both edges
    // exactly: an edge at kx + e lands on the map of kx + e. With scale 1.2 and offset 0.1, an
    // origin at 0.25 goes to 0.4.
    if (const auto k = local_axis_along(entity, 0)) {
      factors[*k] *= record->x_map.scale;
      kx = kx * record->x_map.scale + record->x_map.offset;
    } else {
      // A tilted piece has no single axis to scale, so it keeps its size and moves by the shift of
      // its box centre.
      const double cx = (piece.box[0] + piece.box[2]) / 2.0;
      kx += record->x_map.offset + record->x_map.scale * cx - cx;
    }
    // Decided apart from x, so a piece can stretch on one axis and only move on the other.
    if (const auto k = local_axis_along(entity, 1)) {
      factors[*k] *= record->y_map.scale;
      ky = ky * record->y_map.scale + record->y_map.offset;
    } else {
      const double cy = (piece.box[1] + piece.box[3]) / 2.0;
      ky += record->y_map.offset + record->y_map.scale * cy - cy;
    }
  }

  // The offset turns about the cell centre, so the cell's position must be added after the turn or
  // it would be rotated as well.
  const auto [px, py] = rot_r(kx, ky, r);
  Placement placement;
  placement.template_entity = &entity;
  placement.position = {px + context.fx, py + context.fy, piece.z + 0.01};
  placement.scale = factors;
  placement.turns = r;
  // The full name has to match, not a prefix. The counter advances only here, so placing other
  // pieces in between doesn't change the tints.
  if (mesh == "FOL_DECI_Vine_Flowers_B") {
    const TintPair& tint =
        flower_tint(context.tints ? *context.tints : builtin_flower_tints(), context.x, context.y,
                    context.flower_counter++);
    placement.tinted = true;
    placement.tint_a = tint.tint_a;
    placement.tint_b = tint.tint_b;
  }
  out.push_back(placement);
}

}  // namespace tessaloom::game
