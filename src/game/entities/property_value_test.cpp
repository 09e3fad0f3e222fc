/*
 * Checks the text form, the zero test and the copying of property values. The first two run tables
 * of values against expected results, covering each variant and its edge cases. The copy test
 * changes a nested copy at several depths and then prints the original to show that it stayed the
 * same.
 */
#include "game/entities/property_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaloom::game {
namespace {

// All 128 bits set and shifted right by one leave 2^127 - 1; there is no integer literal of this
// width to write instead.
constexpr Int128 kInt128Max = static_cast<Int128>(~static_cast<unsigned __int128>(0) >> 1);
// Reached by subtracting from -(2^127 - 1), since 2^127 itself doesn't fit the signed type and
// couldn't be negated.
constexpr Int128 kInt128Min = -kInt128Max - 1;

TEST(PropertyValueText, ShowsTheVariantAndItsPayload) {
  // The largest 64-bit unsigned number must print as positive, and the smallest Int has no
  // positive counterpart. The long Str mixes named escapes, numbered ones and a two-byte UTF-8
  // letter that must come through unescaped.
  const std::vector<std::pair<PropertyValue, std::string>> cases = {
      {int_value(5), "Int(5)"},
      {int_value(-5), "Int(-5)"},
      {int_value(0), "Int(0)"},
      {int_value(std::numeric_limits<std::uint64_t>::max()), "Int(18446744073709551615)"},
      {int_value(kInt128Max), "Int(170141183460469231731687303715884105727)"},
      {int_value(kInt128Min), "Int(-170141183460469231731687303715884105728)"},
      {float_value(1.0), "Float(1.0)"},
      {float_value(1.5), "Float(1.5)"},
      {float_value(-0.0), "Float(-0.0)"},
      {float_value(0.1), "Float(0.1)"},
      {float_value(1e300), "Float(1e+300)"},
      {float_value(std::numeric_limits<double>::infinity()), "Float(inf)"},
      {float_value(std::nan("")), "Float(nan)"},
      {bool_value(true), "Bool(true)"},
      {bool_value(false), "Bool(false)"},
      {str_value("name"), "Str(\"name\")"},
      {str_value("a\"b\\c\nd\te\x01\x7f\xc3\xa9"), "Str(\"a\\\"b\\\\c\\nd\\te\\u{1}\\u{7f}\xc3\xa9\")"},
      {floats_value({1.0f, 2.0f}), "Floats([1.0, 2.0])"},
      {floats_value({0.1f, -3.5f}), "Floats([0.1, -3.5])"},
      {floats_value({}), "Floats([])"},
      {raw_value({1, 2}), "Raw([1, 2])"},
      {raw_value({}), "Raw([])"},
      {list_value({int_value(1), str_value("x"), list_value({})}), "List([Int(1), Str(\"x\"), List([])])"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(property_value_text(value), text);
}

TEST(PropertyValueZero, CountsOnlyPositiveZeroAndEmptyPayloads) {
  // A payload counts by its length and not by its contents: {0.0f}, {0} and a list holding Int(0)
  // are not zero, although each element is.
  const std::vector<std::pair<PropertyValue, bool>> cases = {
      {int_value(0), true},           {int_value(-1), false},
      {float_value(0.0), true},       {float_value(-0.0), false},
      {float_value(std::nan("")), false}, {float_value(1e-300), false},
      {bool_value(false), true},      {bool_value(true), false},
      {str_value(""), true},          {str_value(" "), false},
      {floats_value({}), true},       {floats_value({0.0f}), false},
      {raw_value({}), true},          {raw_value({0}), false},
      {list_value({}), true},         {list_value({int_value(0)}), false},
  };
  for (const auto& [value, zero] : cases) EXPECT_EQ(is_zero(value), zero) << property_value_text(value);
}

TEST(PropertyValueCopy, IsIndependentOfTheOriginalAllTheWayDown) {
  const PropertyValue original =
      list_value({str_value("text"), raw_value({1, 2, 3}), list_value({floats_value({1.0f}), int_value(9)})});
  PropertyValue copy = copy_property_value(original);
  EXPECT_EQ(copy, original);
  // These references point into the copy and stay valid because outer is never resized; inner
  // grows only after its first element was last used.
  auto& outer = std::get<PropertyList>(copy.value);
  std::get<std::string>(outer[0].value) += "!";
  std::get<std::vector<std::uint8_t>>(outer[1].value).push_back(4);
  auto& inner = std::get<PropertyList>(outer[2].value);
  std::get<std::vector<float>>(inner[0].value)[0] = 5.0f;
  inner.push_back(bool_value(true));
  // Comparing the whole text catches a change at any depth, including an element added to the
  // inner list.
  EXPECT_EQ(property_value_text(original),
            "List([Str(\"text\"), Raw([1, 2, 3]), List([Floats([1.0]), Int(9)])])");
  EXPECT_NE(copy, original);
}

}  // namespace
}  // namespace tessaloom::game
