/*
 * Builds one entity that uses every setter and compares its type, id, values and defaults with
 * property values made directly. Whole maps are compared, so an entry too many fails as surely as
 * one missing.
 */
#include "testing/entity_literal.h"

#include <gtest/gtest.h>

namespace tessaloom::testing {
namespace {

// 4000000000u doesn't fit a signed 32-bit int, so it shows that unsigned literals keep their
// value. "l" has a list of text as its value and a list of floats as its default: the two need not
// be of one kind.
TEST(EntityLiteral, LiteralsBecomeTheirPropertyKinds) {
  const game::GameEntity e = entity("Door")
                                 .id(7)
                                 .set("f", 1.5)
                                 .set("i", 3)
                                 .set("u", 4000000000u)
                                 .set("b", false)
                                 .set("s", "text")
                                 .set("l", str_list({"a"}), float_list({1.0}))
                                 .set_default("d", int_list({2}))
                                 .at(0.0, -1.0, 2.0);
  EXPECT_EQ(e.type_name, "Door");
  EXPECT_EQ(e.id, 7u);
  // at(0.0, -1.0, 2.0) accounts for four of these, y and z for both positions, and none for x. "d"
  // is absent because set_default() adds no value.
  const std::map<std::string, game::PropertyValue> values = {
      {"b", game::bool_value(false)},
      {"f", game::float_value(1.5)},
      {"i", game::int_value(3)},
      {"l", game::list_value({game::str_value("a")})},
      {"position.y", game::float_value(-1.0)},
      {"position.z", game::float_value(2.0)},
      {"s", game::str_value("text")},
      {"u", game::int_value(4000000000LL)},
      {"visual_position.y", game::float_value(-1.0)},
      {"visual_position.z", game::float_value(2.0)},
  };
  EXPECT_EQ(e.properties, values);
  // Only the three-argument set() and set_default() leave an entry here.
  const std::map<std::string, game::PropertyValue> defaults = {
      {"d", game::list_value({game::int_value(2)})},
      {"l", game::list_value({game::float_value(1.0)})},
  };
  EXPECT_EQ(e.defaults, defaults);
}

}  // namespace
}  // namespace tessaloom::testing
