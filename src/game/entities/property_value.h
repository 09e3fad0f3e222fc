// One decoded value of an entity's field. Int holds every integer kind of the
// format exactly, so it is 128 bits wide.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessaloom::game {

using Int128 = __int128;

struct PropertyValue;
using PropertyList = std::vector<PropertyValue>;

struct PropertyValue {
  // In the format's variant order: Int, Float, Bool, Str, Floats, Raw, List.
  using Variant = std::variant<Int128, double, bool, std::string, std::vector<float>, std::vector<std::uint8_t>,
                               PropertyList>;
  Variant value;

  // Compares values as numbers: a NaN equals nothing, 0.0 equals -0.0.
  bool operator==(const PropertyValue&) const = default;
};

enum class PropertyVariant { Int, Float, Bool, Str, Floats, Raw, List };

inline PropertyVariant variant_of(const PropertyValue& v) { return static_cast<PropertyVariant>(v.value.index()); }

PropertyValue int_value(Int128 v);
PropertyValue float_value(double v);
PropertyValue bool_value(bool v);
PropertyValue str_value(std::string v);
PropertyValue floats_value(std::vector<float> v);
PropertyValue raw_value(std::vector<std::uint8_t> v);
PropertyValue list_value(PropertyList v);

// An independent copy with the same variant and payload; lists are copied
// element by element, text and byte runs whole.
PropertyValue copy_property_value(const PropertyValue& v);

// Int 0, Float +0.0 (not -0.0, not a NaN), Bool false, or an empty Str,
// Floats, Raw or List.
bool is_zero(const PropertyValue& v);

// The form messages show: Int(5), Float(1.0), Bool(true), Str("a\"b"),
// Floats([1.0, 2.5]), Raw([1, 2]), List([Int(1), Str("x")]).
std::string property_value_text(const PropertyValue& v);

// Decimal text of a 128-bit integer, with a leading minus when negative.
std::string int128_text(Int128 v);

// Shortest text that reads back as the same number, keeping ".0" on whole
// numbers: 1.0, 0.1, 1e+300, nan, -inf.
std::string float_text(double v);
std::string float_text(float v);

}  // namespace tessaloom::game
