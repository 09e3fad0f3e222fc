// The game's entity types as the entity files store them: each stored field is
// one leaf of the type's member tree, found by its position in a flattened
// member list, and written in the way its value kind says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/json.h"

namespace tessaloom::game {

// A number's type and width. The numbering is part of the format: keep it.
enum class NumberKind : std::uint8_t {
  F32 = 0,
  F64 = 1,
  U8 = 2,
  I8 = 3,
  U16 = 4,
  I16 = 5,
  U32 = 6,
  I32 = 7,
  U64 = 8,
  I64 = 9,
};

// "F32", "U8", ...: the kind's name as messages show it.
std::string_view number_kind_name(NumberKind kind);
// "f32", "s8", ...: the kind as the schema document writes it.
std::string_view number_kind_schema_text(NumberKind kind);
// 1, 2, 4 or 8.
std::size_t number_kind_bytes(NumberKind kind);
bool number_kind_is_float(NumberKind kind);
bool number_kind_is_signed(NumberKind kind);
// Exactly the ten schema texts ("f32", "f64", "u8", "s8", ... "s64"); any
// other text has no kind.
std::optional<NumberKind> number_kind_from_text(std::string_view text);

struct ValueKind;

// The alternatives of ValueKind, one record each.
namespace kind {
struct Num {
  NumberKind number;
  bool operator==(const Num&) const = default;
};
struct Bool {
  bool operator==(const Bool&) const = default;
};
// A length-prefixed text; pointers are stored this way too.
struct Str {
  bool operator==(const Str&) const = default;
};
// An enum value, stored as its integer kind.
struct Enum {
  NumberKind number;
  std::string name;
  bool operator==(const Enum&) const = default;
};
// `count` 32-bit floats: an array element that is a struct of float leaves.
struct Floats {
  std::uint64_t count;
  bool operator==(const Floats&) const = default;
};
// `count` bytes, not interpreted.
struct Raw {
  std::uint64_t count;
  bool operator==(const Raw&) const = default;
};
// A counted sequence of elements of one kind. The element is shared and never
// changed, so copies of a kind stay cheap and independent.
struct Array {
  std::shared_ptr<const ValueKind> element;
  bool operator==(const Array& other) const;
};
}  // namespace kind

// How one stored value is laid out.
struct ValueKind {
  std::variant<kind::Num, kind::Bool, kind::Str, kind::Enum, kind::Floats, kind::Raw, kind::Array>
      value;
  bool operator==(const ValueKind&) const = default;
};

ValueKind num_kind(NumberKind number);
ValueKind bool_kind();
ValueKind str_kind();
ValueKind enum_kind(NumberKind number, std::string name);
ValueKind floats_kind(std::uint64_t count);
ValueKind raw_kind(std::uint64_t count);
ValueKind array_kind(ValueKind element);

// Num(F32), Bool, Str, Enum(U32, "Name"), Floats(3), Raw(16), Array(Num(U8)).
std::string value_kind_text(const ValueKind& kind);

// One stored leaf of an entity type.
struct EntityMember {
  std::string name;  // the member path joined with "."
  ValueKind kind;
  // The lowest version of the type that has this member; -1 when unknown.
  std::int64_t first_version = -1;
  bool operator==(const EntityMember&) const = default;
};

struct EntityType {
  std::optional<std::uint64_t> version;
  std::vector<EntityMember> members;  // in flattening order
  bool operator==(const EntityType&) const = default;
};

struct EntitySchema {
  // Enum unique name -> the number kind of its "int" text (enums without one
  // are absent).
  std::map<std::string, NumberKind> enum_kinds;
  // The schema document's "structs" object, unchanged.
  Json structs = Json::object();
  // Entity type name -> type, in byte order of names. The base type Entity is
  // kept under the empty name.
  std::map<std::string, EntityType> types;
};

}  // namespace tessaloom::game
