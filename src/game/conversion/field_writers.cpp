/*
 * Sets, removes and reads single fields while keeping an entity's two maps, properties and
 * defaults, in step. The writers for tints and listed fields drop a value that equals its default
 * and otherwise store the value, with set_default deciding whether a default entry is kept.
 */
#include "game/conversion/field_writers.h"

#include <algorithm>

namespace tessaloom::game {

void set_default(GameEntity& entity, const std::string& name, PropertyValue default_value) {
  // Erasing, not just skipping, matters: an older default under this name would otherwise outlive
  // the change to zero.
  if (is_zero(default_value)) {
    entity.defaults.erase(name);
    return;
  }
  entity.defaults.insert_or_assign(name, std::move(default_value));
}

bool has_default(const GameEntity& entity, const std::string& name) {
  return entity.defaults.contains(name) || entity.properties.contains(name);
}

void erase_field(GameEntity& entity, const std::string& name) {
  entity.properties.erase(name);
  entity.defaults.erase(name);
}

std::optional<double> property_number(const GameEntity& entity, const std::string& name) {
  const auto it = entity.properties.find(name);
  if (it == entity.properties.end()) return std::nullopt;
  if (const auto* f = std::get_if<double>(&it->second.value)) return *f;
  if (const auto* i = std::get_if<Int128>(&it->second.value)) return static_cast<double>(*i);
  return std::nullopt;
}

void write_position(GameEntity& entity, const Vec3& position) {
  static const std::string kNames[3][2] = {{"position.x", "visual_position.x"},
                                           {"position.y", "visual_position.y"},
                                           {"position.z", "visual_position.z"}};
  for (std::size_t i = 0; i < 3; ++i) {
    // Negative zero compares equal to 0.0, so it is skipped as well.
    if (position[i] == 0.0) continue;
    entity.properties.insert_or_assign(kNames[i][0], float_value(position[i]));
    entity.properties.insert_or_assign(kNames[i][1], float_value(position[i]));
  }
}

void write_tint(GameEntity& entity, std::string_view prefix, const Vec3& tint) {
  static constexpr char kLetters[3] = {'x', 'y', 'z'};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string name = std::string(prefix) + '.' + kLetters[i];
    if (tint[i] == 1.0) {
      erase_field(entity, name);
      continue;
    }
    // Must be read before the write below: has_default counts an existing value, so afterwards it
    // would be true for every name and the 1.0 would never be recorded.
    const bool had_default = has_default(entity, name);
    entity.properties.insert_or_assign(name, float_value(tint[i]));
    // A tint of 0.3 with no stored default, changed to 0.6, still has none; a component that was
    // absent gets 1.0.
    if (!had_default) set_default(entity, name, float_value(1.0));
  }
}

void set_entity_fields(GameEntity& entity, std::span<const FieldDefault> fields, std::span<const double> values) {
  const std::size_t count = std::min(fields.size(), values.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name(fields[i].name);
    if (values[i] == fields[i].default_value) {
      erase_field(entity, name);
      continue;
    }
    entity.properties.insert_or_assign(name, float_value(values[i]));
    // Replaces whatever default was there, where write_tint keeps it. With a listed default of
    // 0.0, an earlier 7.0 is erased.
    set_default(entity, name, float_value(fields[i].default_value));
  }
}

}  // namespace tessaloom::game
