// Theme pieces as entities: a theme builder pushes one Placement per piece,
// and place_pieces turns each into a whole copy of its collected template,
// moved, turned, scaled and tinted.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/field_writers.h"

namespace tessaloom::game {

struct Placement {
  // The collected piece to copy; the theme catalogue owning it outlives the
  // placement.
  const GameEntity* template_entity = nullptr;
  // Cell units; z above the base height place_pieces is given.
  Vec3 position{};
  // Factors on the template's own scale; 1.0 leaves a component alone.
  Vec3 scale{1.0, 1.0, 1.0};
  // Counter-clockwise quarter turns seen from above; only the low two bits count.
  std::uint8_t turns = 0;
  bool tinted = false;
  Vec3 tint_a{1.0, 1.0, 1.0};
  Vec3 tint_b{1.0, 1.0, 1.0};
};

// One entity per placement, in order. Refused only when the ids run out.
Status place_pieces(EntityBuilder& builder, std::span<const Placement> placements, double base_height);

}  // namespace tessaloom::game
