#include "game/conversion/place_pieces.h"

#include <array>
#include <string>

namespace tessaloom::game {

namespace {

struct Rotation {
  double s;  // sin and cos of half the angle
  double c;
};

// The game's single-precision sin and cos of 45°, 90° and 135°, widened.
constexpr std::array<Rotation, 4> kQuarterTurns = {{
    {0.0, 1.0},
    {0.7071067690849304, 0.7071067690849304},
    {1.0, 0.0},
    {-0.7071067690849304, 0.7071067690849304},
}};

// Built at first use, not during static initialisation.
const std::array<std::string, 4>& orientation_names() {
  static const std::array<std::string, 4> names = {"orientation.x", "orientation.y", "orientation.z", "orientation.w"};
  return names;
}
const std::array<std::string, 3>& scale_names() {
  static const std::array<std::string, 3> names = {"scale.x", "scale.y", "scale.z"};
  return names;
}

// Turns the entity about the vertical axis: the rotation times its own
// orientation (missing x, y, z read 0, a missing w reads 1).
void turn(GameEntity& entity, const Rotation& r) {
  const auto& kOrientation = orientation_names();
  const double x = property_number(entity, kOrientation[0]).value_or(0.0);
  const double y = property_number(entity, kOrientation[1]).value_or(0.0);
  const double z = property_number(entity, kOrientation[2]).value_or(0.0);
  const double w = property_number(entity, kOrientation[3]).value_or(1.0);
  const double turned[3] = {r.c * x - r.s * y, r.s * x + r.c * y, r.c * z + r.s * w};
  for (std::size_t i = 0; i < 3; ++i) {
    if (turned[i] == 0.0)
      entity.properties.erase(kOrientation[i]);
    else
      entity.properties.insert_or_assign(kOrientation[i], float_value(turned[i]));
  }
  entity.properties.insert_or_assign(kOrientation[3], float_value(r.c * w - r.s * z));
  set_default(entity, kOrientation[3], float_value(1.0));
}

}  // namespace

Status place_pieces(EntityBuilder& builder, std::span<const Placement> placements, double base_height) {
  for (const Placement& placement : placements) {
    auto id = next_entity_id(builder);
    if (!id) return id.error();
    const GameEntity& source = *placement.template_entity;
    GameEntity entity;
    entity.type_name = source.type_name;
    entity.id = *id;
    // Property values own their texts, lists and bytes, so a map copy is deep.
    entity.properties = source.properties;
    entity.defaults = source.defaults;

    write_position(entity, {placement.position[0], placement.position[1], placement.position[2] + base_height});
    if ((placement.turns & 3) != 0) turn(entity, kQuarterTurns[placement.turns & 3]);
    const auto& kScale = scale_names();
    for (std::size_t i = 0; i < 3; ++i) {
      const double factor = placement.scale[i];
      if (factor == 1.0) continue;
      const auto own = property_number(entity, kScale[i]);
      const bool had_default = has_default(entity, kScale[i]);
      entity.properties.insert_or_assign(kScale[i], float_value(own ? factor * *own : factor));
      if (!had_default) set_default(entity, kScale[i], float_value(1.0));
    }
    std::erase_if(entity.defaults, [&](const auto& entry) { return !entity.properties.contains(entry.first); });

    builder.entities.push_back(std::move(entity));
    if (placement.tinted) {
      GameEntity& placed = builder.entities.back();
      write_tint(placed, "tint_color_a", placement.tint_a);
      write_tint(placed, "tint_color_b", placement.tint_b);
    }
  }
  return {};
}

}  // namespace tessaloom::game
