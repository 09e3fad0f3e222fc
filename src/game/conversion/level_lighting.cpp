/*
 * Writes the level's Settings, Sun, Sky, Wind and Fog entities. The grid size and the level height
 * go into Settings. The sun and the fog both take their values from sun_at_hour at the level's
 * hour, so they agree with each other. Sky and Wind are copies of their templates, placed relative
 * to the middle of the level. Entities that are left out still use up an id, which keeps the
 * numbering of later ones steady.
 */
#include "game/conversion/level_lighting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/conversion/field_writers.h"
#include "game/sun/sun_keyframes.h"

namespace tessaloom::game {

namespace {

// The order must match the values array in write_sun_sky_wind, since the two are paired by
// position. A value equal to its default is left out of the entity.
constexpr std::array<FieldDefault, 9> kSunFields = {{
    {"orientation.x", 0.0},
    {"orientation.y", 0.0},
    {"orientation.z", 0.0},
    {"orientation.w", 1.0},
    {"sun_color.x", 1.0},
    {"sun_color.y", 1.0},
    {"sun_color.z", 0.8999999761581421},
    {"sun_brightness", 110000.0},
    {"shadow_softness", 0.0},
}};

// The underscores matter: a field such as fogginess doesn't start with "fog_" and so is kept.
constexpr std::array<std::string_view, 6> kFogPrefixes = {"height_fog_", "depth_fog_", "global_noise_",
                                                          "primary_",    "secondary_", "fog_"};

// Multiplied by the 0.0022 in the density field this gives 0.08, the density at full fog.
constexpr double kFogBase = 36.36363636363636;

double hour_of(const levels::LevelContent& level) { return level.sun.value_or(kDefaultSunHour); }

void erase_fog_fields(std::map<std::string, PropertyValue>& fields) {
  std::erase_if(fields, [](const auto& entry) {
    return std::any_of(kFogPrefixes.begin(), kFogPrefixes.end(),
                       [&](std::string_view prefix) { return std::string_view(entry.first).starts_with(prefix); });
  });
}

}  // namespace

Status write_settings(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells) {
  auto index = new_entity(builder, "Settings", 0.0, 0.0, 0.0, false);
  if (!index) return index.error();
  auto& values = builder.entities[*index].properties;
  const std::int64_t columns = level.size.columns;
  const std::int64_t rows = level.size.rows;
  values.insert_or_assign("grid.squares_x", int_value(columns));
  values.insert_or_assign("grid.squares_y", int_value(rows));
  values.insert_or_assign("grid.num_squares", int_value(columns * rows));
  values.insert_or_assign("grid.corner.z", int_value(-1));
  values.insert_or_assign("squares_z", int_value(cells.level_height));
  return {};
}

Status write_sun_sky_wind(EntityBuilder& builder, const levels::LevelContent& level) {
  // Cells sit on whole coordinates from 0, so the middle of 10 columns is 4.5.
  const double cx = (static_cast<double>(level.size.columns) - 1.0) / 2.0;
  const double cy = (static_cast<double>(level.size.rows) - 1.0) / 2.0;

  auto sun = add_named_entity(builder, "Sun", cx + 1.0, cy, 0.0, true);
  if (!sun) return sun.error();
  // The outer result holds an error, the inner one is empty when the template is missing. A
  // missing Sun is no failure, so Sky and Wind still follow.
  if (*sun) {
    GameEntity& entity = builder.entities[**sun];
    const SunValues light = sun_at_hour(hour_of(level));
    // Read before set_entity_fields replaces it; the template's own number is the base that the
    // exposure scales.
    const double base = property_number(entity, "sun_brightness").value_or(110000.0);
    const auto [dx, dy, dz] = light.direction;
    // The first four values are the unit quaternion that turns +z onto the light's direction: the
    // cross product of the two, with 1 plus their dot product as w. For the direction (0, 0, 1), n
    // is 2 and the result is (0, 0, 0, 1), no turn at all.
    const double n = std::sqrt(dy * dy + dx * dx + (1.0 + dz) * (1.0 + dz));
    const std::array<double, 9> values = {-dy / n,
                                          dx / n,
                                          0.0,
                                          (1.0 + dz) / n,
                                          light.color[0],
                                          light.color[1],
                                          light.color[2],
                                          base * std::pow(2.0, light.exposure),
                                          light.softness};
    set_entity_fields(entity, kSunFields, values);
  }

  auto sky = add_named_entity(builder, "Sky", cx - 1.0, cy + 2.0, 3.0, true);
  if (!sky) return sky.error();
  auto wind = add_named_entity(builder, "Wind", cx - 2.0, cy - 3.0, -1.0, true);
  if (!wind) return wind.error();
  return {};
}

Status write_fog(EntityBuilder& builder, const levels::LevelContent& level) {
  const std::uint32_t amount = level.fog.value_or(0);
  // No fog setting and a setting of 0 are treated alike.
  if (amount == 0) {
    auto id = next_entity_id(builder);
    if (!id) return id.error();
    return {};
  }
  // Grows exponentially from about 1.04 at amount 1 to the full base at 100, where it is capped.
  // Amount 50 gives the square root, about 6.03.
  const double f = std::pow(kFogBase, static_cast<double>(std::min<std::uint32_t>(amount, 100)) / 100.0);
  const SunValues light = sun_at_hour(hour_of(level));
  const double cx = (static_cast<double>(level.size.columns) - 1.0) / 2.0;
  const double cy = (static_cast<double>(level.size.rows) - 1.0) / 2.0;
  auto index = new_entity(builder, "Fog", cx, cy, 0.0, false);
  if (!index) return index.error();
  GameEntity& fog = builder.entities[*index];
  // The template's fog fields go from both maps, so no old value or default is left beside the six
  // fields below.
  erase_fog_fields(fog.properties);
  erase_fog_fields(fog.defaults);

  struct FogField {
    const char* name;
    double default_value;
    double value;
  };
  const std::array<FogField, 6> fields = {{
      {"height_fog_density", 0.0, f * 0.0022},
      {"height_fog_end_height", 1.0, 3.0},
      {"height_fog_albedo.x", 1.0, light.fog[0]},
      {"height_fog_albedo.y", 1.0, light.fog[1]},
      {"height_fog_albedo.z", 1.0, light.fog[2]},
      {"fog_max_distance", 20.0, 40.0},
  }};
  for (const FogField& field : fields) {
    // A NaN differs from everything, so it is written too.
    if (field.value == field.default_value) continue;
    fog.properties.insert_or_assign(field.name, float_value(field.value));
    set_default(fog, field.name, float_value(field.default_value));
  }
  return {};
}

}  // namespace tessaloom::game
