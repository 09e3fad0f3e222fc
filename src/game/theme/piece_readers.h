// What every theme collector reads of the game's own entities: a piece's
// mesh, where a local point of a piece lands under its scale and
// orientation, the cells of a wall set, the still pieces of a level, and a
// copy of a piece without its place, so it can be placed anew.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/entities/game_entity.h"

namespace tessaloom::game {

// A cell of the game's grid.
struct ThemeCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  friend auto operator<=>(const ThemeCell&, const ThemeCell&) = default;
};

using Offset3 = std::array<double, 3>;

// Two roundings to a signed 64-bit integer, each saturating at ±2^63 and
// giving 0 for NaN (a plain cast is undefined there). They differ only on
// halves, and each caller names the one its rule uses:
// snap is floor(v + 0.5) in double, so −2.5 gives −2 and the double just
// below 0.5 gives 1;
std::int64_t snap(double v);
// round_away takes halves away from zero, so −2.5 gives −3 and the double
// just below 0.5 gives 0.
std::int64_t round_away(double v);

// A number: a Float's value, an Int's as a double, else `fallback`.
double read_number(const GameEntity& entity, std::string_view name, double fallback = 0.0);
// An integer: an Int's low 64 bits, signed; anything else 0.
std::int64_t read_integer(const GameEntity& entity, std::string_view name);
// A text: a Str's text; anything else the empty text.
std::string read_text(const GameEntity& entity, std::string_view name);

// The "mesh" Str, or the empty text.
std::string entity_mesh(const GameEntity& entity);

// The offset scaled by "scale.*" and turned by the "orientation.*"
// quaternion as stored (not normalised); the entity's position not added.
Offset3 entity_scale_orientation(const GameEntity& entity, const Offset3& offset);

bool starts_with_any(std::string_view name, std::initializer_list<std::string_view> prefixes);

// A wall set's origin on one axis ('x', 'y' or 'z'): its "position.{}"
// rounded halves away from zero, plus its "wall_data.corner.{}", wrapping.
std::int64_t wall_origin(const GameEntity& entity, char axis);

// The cells whose bits are set, in bit order; empty for a set without
// extent or bits.
std::vector<ThemeCell> wall_bits(const GameEntity& entity);

// An "Inanimate" whose "entity_flags" isn't an Int with bit 0 set.
bool is_inanimate_piece(const GameEntity& entity);
std::vector<const GameEntity*> inanimate_entities(const std::vector<GameEntity>& entities);

// A copy without the source's place, identity and group: position, visual
// position, deprecated bounds, "theta_*", "group_id*", "entity_name*" and,
// unless kept, orientation go, with the defaults left without a value.
GameEntity clone_entity(const GameEntity& entity, bool keep_orientation);

// Removes from `defaults` every name `properties` no longer holds.
void prune_defaults(GameEntity& entity);

}  // namespace tessaloom::game
