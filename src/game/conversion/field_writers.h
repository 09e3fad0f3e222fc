// Writing single fields of a built entity. A field equal to its default is
// left out of `values`, and a zero default is never stored (the entity maps
// keep none: typing writes the kind's zero, the same bytes). So "give the
// name a default of 1.0 unless it has one" must also count a name whose
// value was there before the write: its default was zero, not missing.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/entities/game_entity.h"

namespace tessaloom::game {

using Vec3 = std::array<double, 3>;

// Records `default_value` as the name's default; a zero one erases the entry.
void set_default(GameEntity& entity, const std::string& name, PropertyValue default_value);

// Whether the name already has a default: a stored entry, or a value (whose
// default, then, was zero).
bool has_default(const GameEntity& entity, const std::string& name);

// Removes the name from both maps.
void erase_field(GameEntity& entity, const std::string& name);

// A number that Float gives as itself and Int converts to the nearest
// double; null for a missing property or one of another kind.
std::optional<double> property_number(const GameEntity& entity, const std::string& name);

// position.* and visual_position.*, each component that isn't 0; a zero
// component leaves what the entity holds. No default is recorded.
void write_position(GameEntity& entity, const Vec3& position);

// Each component of `prefix`.x, .y, .z: not 1.0 is written as Float with a
// default of 1.0 unless it has one; exactly 1.0 removes the name from both
// maps.
void write_tint(GameEntity& entity, std::string_view prefix, const Vec3& tint);

struct FieldDefault {
  std::string_view name;
  double default_value = 0.0;
};

// For as many fields as the shorter list holds: a value equal to its default
// removes the name from both maps; otherwise both are written as Float.
void set_entity_fields(GameEntity& entity, std::span<const FieldDefault> fields, std::span<const double> values);

}  // namespace tessaloom::game
