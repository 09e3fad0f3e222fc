/*
 * Builds, copies, tests and prints the values that entity fields hold. The builders fix a value's
 * alternative by its position in the variant; is_zero and the text functions then visit the value
 * and act on that alternative. Printing goes through append_text, which adds to one shared string
 * and calls itself for the elements of a list.
 */
#include "game/entities/property_value.h"

#include <fmt/format.h>

#include <cmath>

namespace tessaloom::game {

// The alternative is named by index, so no implicit conversion can choose it. The numbers here
// must follow the order of Variant and of PropertyVariant, because variant_of casts the index
// straight to the enum.
PropertyValue int_value(Int128 v) { return {PropertyValue::Variant(std::in_place_index<0>, v)}; }
PropertyValue float_value(double v) { return {PropertyValue::Variant(std::in_place_index<1>, v)}; }
PropertyValue bool_value(bool v) { return {PropertyValue::Variant(std::in_place_index<2>, v)}; }
PropertyValue str_value(std::string v) { return {PropertyValue::Variant(std::in_place_index<3>, std::move(v))}; }
PropertyValue floats_value(std::vector<float> v) {
  return {PropertyValue::Variant(std::in_place_index<4>, std::move(v))};
}
PropertyValue raw_value(std::vector<std::uint8_t> v) {
  return {PropertyValue::Variant(std::in_place_index<5>, std::move(v))};
}
PropertyValue list_value(PropertyList v) { return {PropertyValue::Variant(std::in_place_index<6>, std::move(v))}; }

PropertyValue copy_property_value(const PropertyValue& v) {
  // Every alternative owns its payload, so the value's own copy is already
  // deep: a list copies its elements, recursively.
  return PropertyValue{v.value};
}

bool is_zero(const PropertyValue& v) {
  struct Zero {
    bool operator()(Int128 i) const { return i == 0; }
    // -0.0 == 0.0 holds, so the sign bit has to be checked too; a NaN already fails the
    // comparison.
    bool operator()(double f) const { return f == 0.0 && !std::signbit(f); }
    bool operator()(bool b) const { return !b; }
    bool operator()(const std::string& s) const { return s.empty(); }
    bool operator()(const std::vector<float>& f) const { return f.empty(); }
    bool operator()(const std::vector<std::uint8_t>& r) const { return r.empty(); }
    bool operator()(const PropertyList& l) const { return l.empty(); }
  };
  return std::visit(Zero{}, v.value);
}

std::string int128_text(Int128 v) {
  // Work on the magnitude as unsigned so that the smallest value negates.
  const bool negative = v < 0;
  // Unsigned negation wraps modulo 2^128, so -2^127 gives the magnitude 2^127, which the signed
  // type can't hold.
  unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  // The longest text is 39 digits and a minus, 40 characters.
  char digits[41];
  int at = sizeof digits;
  // Digits are written from the end backwards: -57 puts 7, 5 and then the minus at positions 40,
  // 39 and 38, and the text starts at 38. The body runs once even for 0, which gives "0" and not
  // an empty text.
  do {
    digits[--at] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  if (negative) digits[--at] = '-';
  return std::string(digits + at, sizeof digits - static_cast<std::size_t>(at));
}

namespace {

// Only a text made of digits and minus signs gets the ending: "-3" becomes "-3.0", while "0.1",
// "1e+300", "nan" and "inf" each hold another character and stay as they are.
std::string keep_point(std::string text) {
  if (text.find_first_not_of("-0123456789") == std::string::npos) text += ".0";
  return text;
}

void append_quoted(std::string& out, const std::string& s) {
  out += '"';
  for (const char ch : s) {
    // As unsigned, bytes from 0x80 up don't turn negative where char is signed, so they miss the
    // control range below and multi-byte UTF-8 passes through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

template <class T, class F>
void append_list(std::string& out, const std::vector<T>& items, F&& each) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    each(out, items[i]);
  }
  out += ']';
}

void append_text(std::string& out, const PropertyValue& v) {
  struct Text {
    std::string& out;
    void operator()(Int128 i) const { out += "Int(" + int128_text(i) + ")"; }
    void operator()(double f) const { out += "Float(" + float_text(f) + ")"; }
    void operator()(bool b) const { out += b ? "Bool(true)" : "Bool(false)"; }
    void operator()(const std::string& s) const {
      out += "Str(";
      append_quoted(out, s);
      out += ')';
    }
    void operator()(const std::vector<float>& f) const {
      out += "Floats(";
      // The elements stay float to reach the float overload: widened to double, 0.1f would print
      // as 0.10000000149011612.
      append_list(out, f, [](std::string& o, float x) { o += float_text(x); });
      out += ')';
    }
    void operator()(const std::vector<std::uint8_t>& r) const {
      out += "Raw(";
      append_list(out, r, [](std::string& o, std::uint8_t b) { o += std::to_string(b); });
      out += ')';
    }
    void operator()(const PropertyList& l) const {
      out += "List(";
      append_list(out, l, [](std::string& o, const PropertyValue& e) { append_text(o, e); });
      out += ')';
    }
  };
  std::visit(Text{out}, v.value);
}

}  // namespace

std::string float_text(double v) { return keep_point(fmt::format("{}", v)); }
std::string float_text(float v) { return keep_point(fmt::format("{}", v)); }

std::string property_value_text(const PropertyValue& v) {
  std::string out;
  append_text(out, v);
  return out;
}

}  // namespace tessaloom::game
