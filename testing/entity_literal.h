// Game entities written as literals in tests: the type, then values and
// defaults by dotted name, with C++ literals standing for property values
// (a double is a Float, an integer an Int, a bool a Bool, text a Str).
//
//   const game::GameEntity door = testing::entity("Door")
//       .id(7)
//       .set("mesh", "GAME_SOKO_Exit_A")
//       .set("tint_color_a.x", 0.938)
//       .set("scale.x", 0.5, 1.0);  // value and default
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/entities/game_entity.h"
#include "game/entities/property_value.h"

namespace tessaloom::testing {

// One property value from a literal.
struct Literal {
  game::PropertyValue value;

  Literal(game::PropertyValue v) : value(std::move(v)) {}
  Literal(double v) : value(game::float_value(v)) {}
  Literal(int v) : value(game::int_value(v)) {}
  Literal(long v) : value(game::int_value(v)) {}
  Literal(long long v) : value(game::int_value(v)) {}
  Literal(unsigned v) : value(game::int_value(v)) {}
  Literal(unsigned long v) : value(game::int_value(v)) {}
  Literal(unsigned long long v) : value(game::int_value(v)) {}
  Literal(game::Int128 v) : value(game::int_value(v)) {}
  Literal(bool v) : value(game::bool_value(v)) {}
  Literal(const char* v) : value(game::str_value(v)) {}
  Literal(std::string v) : value(game::str_value(std::move(v))) {}
  Literal(std::string_view v) : value(game::str_value(std::string(v))) {}
};

// A List of Str, of Float or of Int from plain literals.
game::PropertyValue str_list(std::initializer_list<std::string_view> texts);
game::PropertyValue float_list(std::initializer_list<double> numbers);
game::PropertyValue int_list(std::initializer_list<long long> numbers);

class EntityLiteral {
 public:
  explicit EntityLiteral(std::string type_name);

  EntityLiteral& id(std::uint32_t id);
  // The value alone: no default entry (the stored default is zero).
  EntityLiteral& set(std::string name, Literal value);
  // The value and its stored default.
  EntityLiteral& set(std::string name, Literal value, Literal default_value);
  // A default entry alone, as a damaged or hand-made entity may hold.
  EntityLiteral& set_default(std::string name, Literal default_value);
  // position.* and visual_position.*, only the components that aren't 0.
  EntityLiteral& at(double x, double y, double z);

  game::GameEntity build() const { return entity_; }
  operator game::GameEntity() const { return entity_; }

 private:
  game::GameEntity entity_;
};

EntityLiteral entity(std::string type_name);

}  // namespace tessaloom::testing
