/*
 * Checks the field writers against entities whose maps start in different states, since the
 * outcome depends on what was there before. Both maps are compared as a whole, so a leftover entry
 * fails a test just as a wrong value does.
 */
#include "game/conversion/field_writers.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::entity;
using Map = std::map<std::string, PropertyValue>;

TEST(WriteTint, WritesWhatIsNotOneAndRemovesWhatIs) {
  // x: had a value and a default; y: a value only (its default was zero);
  // z: nothing before.
  GameEntity e = entity("Door").set("tint_color_a.x", 0.2, 0.5).set("tint_color_a.y", 0.3);
  // x keeps its default of 0.5, y stays without one, and z, new to the entity, gets 1.0.
  write_tint(e, "tint_color_a", {0.1, 0.6, 0.7});
  EXPECT_EQ(e.properties, (Map{{"tint_color_a.x", float_value(0.1)},
                               {"tint_color_a.y", float_value(0.6)},
                               {"tint_color_a.z", float_value(0.7)}}));
  EXPECT_EQ(e.defaults, (Map{{"tint_color_a.x", float_value(0.5)}, {"tint_color_a.z", float_value(1.0)}}));

  // A component set to exactly 1.0 leaves both maps, even x, whose own default was 0.5.
  write_tint(e, "tint_color_a", {1.0, 1.0, 0.7});
  EXPECT_EQ(e.properties, (Map{{"tint_color_a.z", float_value(0.7)}}));
  EXPECT_EQ(e.defaults, (Map{{"tint_color_a.z", float_value(1.0)}}));
}

TEST(SetEntityFields, AValueAtItsDefaultGoesAndAZeroDefaultIsNeverStored) {
  GameEntity e = entity("Sun").set("a", 3.0, 7.0).set("b", 1.0, 2.0).set("c", 9.0).set("d", 4.0, 4.5);
  // a becomes 0.5 and loses its old default of 7.0 to a zero one. b and d equal their listed
  // defaults and go. c becomes 6.0 and gains the default 5.0.
  const FieldDefault fields[] = {{"a", 0.0}, {"b", 2.0}, {"c", 5.0}, {"d", 0.0}, {"e", 1.0}};
  const double values[] = {0.5, 2.0, 6.0, 0.0};  // shorter: e isn't touched
  set_entity_fields(e, fields, values);
  EXPECT_EQ(e.properties, (Map{{"a", float_value(0.5)}, {"c", float_value(6.0)}}));
  EXPECT_EQ(e.defaults, (Map{{"c", float_value(5.0)}}));
}

TEST(SetDefault, KeepsANegativeZeroButNotAPositiveOne) {
  GameEntity e = entity("Sun").set_default("a", 2.0);
  set_default(e, "a", float_value(0.0));
  set_default(e, "b", float_value(-0.0));
  set_default(e, "c", int_value(0));
  // Only b is left: a's 2.0 was erased by the positive zero, and the integer zero for c was never
  // stored.
  EXPECT_EQ(e.defaults.size(), 1u);
  ASSERT_TRUE(e.defaults.contains("b"));
  // The sign bit is checked because -0.0 == 0.0 would hold for either zero.
  EXPECT_TRUE(std::signbit(std::get<double>(e.defaults.at("b").value)));
}

TEST(PropertyNumber, ReadsFloatsAndIntsOnly) {
  const GameEntity e = entity("X").set("f", 1.5).set("i", -3).set("s", "2").set("b", true);
  EXPECT_EQ(property_number(e, "f"), 1.5);
  EXPECT_EQ(property_number(e, "i"), -3.0);
  // The string "2" is not parsed, and below a bool doesn't count as 1.
  EXPECT_EQ(property_number(e, "s"), std::nullopt);
  EXPECT_EQ(property_number(e, "b"), std::nullopt);
  EXPECT_EQ(property_number(e, "missing"), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::game
