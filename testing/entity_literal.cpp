/*
 * Builds a game entity through chained calls. Each setter changes the one entity held inside and
 * returns the same object, and build() or the conversion copies the entity out at the end. Values
 * and defaults are kept apart, and setting a name again replaces what it held, so the last call
 * wins.
 */
#include "testing/entity_literal.h"

namespace tessaloom::testing {

// Keeps the order and any duplicates; no texts give an empty list.
game::PropertyValue str_list(std::initializer_list<std::string_view> texts) {
  game::PropertyList list;
  for (const auto text : texts) list.push_back(game::str_value(std::string(text)));
  return game::list_value(std::move(list));
}

game::PropertyValue float_list(std::initializer_list<double> numbers) {
  game::PropertyList list;
  for (const double n : numbers) list.push_back(game::float_value(n));
  return game::list_value(std::move(list));
}

game::PropertyValue int_list(std::initializer_list<long long> numbers) {
  game::PropertyList list;
  for (const long long n : numbers) list.push_back(game::int_value(n));
  return game::list_value(std::move(list));
}

EntityLiteral::EntityLiteral(std::string type_name) { entity_.type_name = std::move(type_name); }

EntityLiteral& EntityLiteral::id(std::uint32_t id) {
  entity_.id = id;
  return *this;
}

EntityLiteral& EntityLiteral::set(std::string name, Literal value) {
  entity_.properties.insert_or_assign(std::move(name), std::move(value.value));
  return *this;
}

EntityLiteral& EntityLiteral::set(std::string name, Literal value, Literal default_value) {
  // The name is copied here and moved only on the next line; moving it first would file the second
  // entry under a moved-from name.
  entity_.defaults.insert_or_assign(name, std::move(default_value.value));
  entity_.properties.insert_or_assign(std::move(name), std::move(value.value));
  return *this;
}

EntityLiteral& EntityLiteral::set_default(std::string name, Literal default_value) {
  entity_.defaults.insert_or_assign(std::move(name), std::move(default_value.value));
  return *this;
}

EntityLiteral& EntityLiteral::at(double x, double y, double z) {
  const double components[3] = {x, y, z};
  const char letters[3] = {'x', 'y', 'z'};
  for (int i = 0; i < 3; ++i) {
    // A 0 is skipped, not stored or erased: at(1, 0, 0) followed by at(0, 0, 0) still leaves
    // position.x at 1.
    if (components[i] == 0.0) continue;
    set(std::string("position.") + letters[i], components[i]);
    set(std::string("visual_position.") + letters[i], components[i]);
  }
  return *this;
}

EntityLiteral entity(std::string type_name) { return EntityLiteral(std::move(type_name)); }

}  // namespace tessaloom::testing
