/*
 * Answers questions about number kinds from one table, and builds, compares and prints value
 * kinds. Turning a kind into its row and a schema text back into a kind both rest on a row's
 * position, so the table and the enum must change together. Value kinds nest through Array alone,
 * and comparing and printing follow that nesting by recursion.
 */
#include "game/schema/entity_schema.h"

#include <fmt/format.h>

#include <array>

namespace tessaloom::game {
namespace {

struct NumberKindInfo {
  std::string_view name;
  std::string_view schema_text;
  std::size_t bytes;
  bool is_float;
  bool is_signed;
};

// Row order is NumberKind's numbering: I8 is 3, so its row is the fourth, and finding "s8" at
// index 3 gives I8 back.
constexpr std::array<NumberKindInfo, 10> kNumberKinds = {{
    {"F32", "f32", 4, true, true},
    {"F64", "f64", 8, true, true},
    {"U8", "u8", 1, false, false},
    {"I8", "s8", 1, false, true},
    {"U16", "u16", 2, false, false},
    {"I16", "s16", 2, false, true},
    {"U32", "u32", 4, false, false},
    {"I32", "s32", 4, false, true},
    {"U64", "u64", 8, false, false},
    {"I64", "s64", 8, false, true},
}};

const NumberKindInfo& info(NumberKind kind) {
  // The remainder keeps a value outside the enum within the table: 12 would give row 2, U8.
  return kNumberKinds[static_cast<std::size_t>(kind) % kNumberKinds.size()];
}

}  // namespace

std::string_view number_kind_name(NumberKind kind) { return info(kind).name; }
std::string_view number_kind_schema_text(NumberKind kind) { return info(kind).schema_text; }
std::size_t number_kind_bytes(NumberKind kind) { return info(kind).bytes; }
bool number_kind_is_float(NumberKind kind) { return info(kind).is_float; }
bool number_kind_is_signed(NumberKind kind) { return info(kind).is_signed; }

std::optional<NumberKind> number_kind_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kNumberKinds.size(); ++i) {
    // The match is exact, case included: "F32" or "i8" finds nothing.
    if (kNumberKinds[i].schema_text == text) return static_cast<NumberKind>(i);
  }
  return std::nullopt;
}

bool kind::Array::operator==(const Array& other) const {
  // The same shared element, or none on both sides, is equal without looking inside; otherwise the
  // elements are compared by value, so arrays built apart can be equal.
  if (element == other.element) return true;
  if (!element || !other.element) return false;
  return *element == *other.element;
}

ValueKind num_kind(NumberKind number) { return ValueKind{kind::Num{number}}; }
ValueKind bool_kind() { return ValueKind{kind::Bool{}}; }
ValueKind str_kind() { return ValueKind{kind::Str{}}; }
ValueKind enum_kind(NumberKind number, std::string name) {
  return ValueKind{kind::Enum{number, std::move(name)}};
}
ValueKind floats_kind(std::uint64_t count) { return ValueKind{kind::Floats{count}}; }
ValueKind raw_kind(std::uint64_t count) { return ValueKind{kind::Raw{count}}; }
ValueKind array_kind(ValueKind element) {
  return ValueKind{kind::Array{std::make_shared<const ValueKind>(std::move(element))}};
}

std::string value_kind_text(const ValueKind& value_kind) {
  // Array nesting in a schema is bounded when the schema is read, so this
  // recursion stays shallow.
  struct Text {
    std::string operator()(const kind::Num& k) const {
      return fmt::format("Num({})", number_kind_name(k.number));
    }
    std::string operator()(const kind::Bool&) const { return "Bool"; }
    std::string operator()(const kind::Str&) const { return "Str"; }
    std::string operator()(const kind::Enum& k) const {
      return fmt::format("Enum({}, \"{}\")", number_kind_name(k.number), k.name);
    }
    std::string operator()(const kind::Floats& k) const { return fmt::format("Floats({})", k.count); }
    std::string operator()(const kind::Raw& k) const { return fmt::format("Raw({})", k.count); }
    std::string operator()(const kind::Array& k) const {
      // An array without an element prints as Array(Raw(0)), the same text as an array of
      // raw_kind(0), though the two don't compare equal.
      return fmt::format("Array({})", k.element ? value_kind_text(*k.element) : "Raw(0)");
    }
  };
  return std::visit(Text{}, value_kind.value);
}

}  // namespace tessaloom::game
