/*
 * Builds the single Ocean_Map entity of a level, with one flow value per cell. The area is the
 * level plus a margin, widened to hold the ground the camera sees, and its size is checked before
 * any entity or list is made. Camera numbers can be huge or not numbers at all, so the conversions
 * saturate and the size arithmetic detects overflow. Currents then overwrite the still-water value
 * in their cells.
 */
#include "game/conversion/level_ocean.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "game/entities/property_value.h"

namespace tessaloom::game {

namespace {

// Cells added on each side of the level: 5 columns run from -12 to 16, which is 29 cells.
constexpr std::int64_t kMargin = 12;
constexpr std::int64_t kFootprintMargin = 4;
constexpr double kFootprintWidth = 7.0 / 3.0;

// Stops at the smallest value instead of overflowing, since rounded_cell can already return that
// limit.
std::int64_t minus_margin(std::int64_t v) {
  std::int64_t out = 0;
  return __builtin_sub_overflow(v, kFootprintMargin, &out) ? std::numeric_limits<std::int64_t>::min() : out;
}

// The same guard at the upper end.
std::int64_t plus_margin(std::int64_t v) {
  std::int64_t out = 0;
  return __builtin_add_overflow(v, kFootprintMargin, &out) ? std::numeric_limits<std::int64_t>::max() : out;
}

// x_max - x_min + 1 without wrapping; none when it doesn't fit.
std::optional<std::int64_t> span_of(std::int64_t low, std::int64_t high) {
  std::int64_t difference = 0;
  std::int64_t span = 0;
  // Both steps can overflow: -12 to 16 gives 28 and then 29, but limits at both ends of the range
  // give no span.
  if (__builtin_sub_overflow(high, low, &difference) || __builtin_add_overflow(difference, 1, &span)) {
    return std::nullopt;
  }
  return span;
}

}  // namespace

std::int64_t rounded_cell(double v) {
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  // 2^63 is the first double past the largest int64.
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // -2^63 itself fits in an int64, so only smaller values are caught here.
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

OceanBounds ocean_bounds(const levels::LevelContent& level, const CameraPlacement& camera) {
  OceanBounds bounds{-kMargin, static_cast<std::int64_t>(level.size.columns) + kMargin - 1, -kMargin,
                     static_cast<std::int64_t>(level.size.rows) + kMargin - 1};
  const GroundRect seen = camera_ground_footprint(camera.x, camera.y, camera.z, camera.angle, kCameraFieldOfView,
                                                 kFootprintWidth, 0.0);
  // Seen ground from x -9.37 to 13.37 rounds to -9 and 13, then widens to -13 and 17, past the
  // margin's -12 and 16 for 5 columns. A smaller footprint changes nothing.
  bounds.x_min = std::min(bounds.x_min, minus_margin(rounded_cell(seen.min_x)));
  bounds.x_max = std::max(bounds.x_max, plus_margin(rounded_cell(seen.max_x)));
  bounds.y_min = std::min(bounds.y_min, minus_margin(rounded_cell(seen.min_y)));
  bounds.y_max = std::max(bounds.y_max, plus_margin(rounded_cell(seen.max_y)));
  return bounds;
}

std::uint8_t current_flow(levels::Facing facing) {
  switch (facing) {
    case levels::Facing::North: return 9;
    case levels::Facing::East: return 5;
    case levels::Facing::South: return 17;
    case levels::Facing::West: return 13;
  }
  // A value outside the enum counts as still water.
  return 1;
}

Status write_ocean(EntityBuilder& builder, const levels::LevelContent& level, const CameraPlacement& camera,
                   const std::vector<std::string>& ocean_textures, std::vector<std::string>& textures) {
  const OceanBounds bounds = ocean_bounds(level, camera);
  const auto w = span_of(bounds.x_min, bounds.x_max);
  const auto h = span_of(bounds.y_min, bounds.y_max);
  std::int64_t count = 0;
  // The spans are tested before they are multiplied, and the product before it is used as a size.
  // Failing here leaves the builder and the textures unchanged.
  if (!w || !h || __builtin_mul_overflow(*w, *h, &count) || count > kOceanCellLimit) {
    return error(fmt::format("the ocean of ({}, {}) to ({}, {}) has too many cells", bounds.x_min, bounds.y_min,
                             bounds.x_max, bounds.y_max));
  }

  auto index = new_entity(builder, "Ocean_Map", 0.0, 0.0, 0.0, false);
  if (!index) return index.error();
  std::vector<std::uint8_t> flows(static_cast<std::size_t>(count), 1);
  for (const levels::LevelObject& object : level.objects) {
    if (!object.kind.is(levels::GameObjectKind::Current)) continue;
    const std::int64_t x = object.x;
    const std::int64_t y = static_cast<std::int64_t>(level.size.rows) - 1 - static_cast<std::int64_t>(object.y);
    // Keeps the index below inside the list; a current outside the ocean is dropped.
    if (x < bounds.x_min || x > bounds.x_max || y < bounds.y_min || y > bounds.y_max) continue;
    // Rows of w cells run from the south-west corner. With the corner at (-12, -12) and w 29, cell
    // (0, 2) is 12 + 29 * 14 = 418. A later current on the same cell replaces an earlier one.
    flows[static_cast<std::size_t>((x - bounds.x_min) + *w * (y - bounds.y_min))] = current_flow(object.facing);
  }
  PropertyList values;
  values.reserve(flows.size());
  for (const std::uint8_t flow : flows) values.push_back(int_value(flow));

  GameEntity& ocean = builder.entities[*index];
  ocean.properties.insert_or_assign("grid.corner.x", int_value(bounds.x_min));
  ocean.properties.insert_or_assign("grid.corner.y", int_value(bounds.y_min));
  ocean.properties.insert_or_assign("grid.squares_x", int_value(*w));
  ocean.properties.insert_or_assign("grid.squares_y", int_value(*h));
  // Must equal both squares_x times squares_y and the length of ocean_values.
  ocean.properties.insert_or_assign("grid.num_squares", int_value(count));
  ocean.properties.insert_or_assign("ocean_values", list_value(std::move(values)));
  textures.insert(textures.end(), ocean_textures.begin(), ocean_textures.end());
  return {};
}

}  // namespace tessaloom::game
