// Which member of an entity type a stored field index names. Bit 12 of the
// index chooses between the type's own members (set) and those of the base
// type Entity (clear); the low 12 bits count among the members present at the
// relevant version; bits 13 to 15 take no part.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "game/entities/entities_file.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

inline constexpr std::uint16_t kOwnMemberBit = 0x1000;
inline constexpr std::uint16_t kMemberPositionMask = 0x0FFF;
// The version used for a type whose schema gives none.
inline constexpr std::int64_t kUnversionedTypeVersion = std::int64_t{1} << 30;

// A file's type table as a map from type name to version; of two entries
// with one name, the later wins.
using TypeVersions = std::unordered_map<std::string, std::uint64_t>;
TypeVersions type_versions(std::span<const TypeEntry> types);
// About what type_versions' map holds for these types, at most.
std::uint64_t type_versions_held(std::span<const TypeEntry> types);

// The members of `type` present at `version` (first_version -1 or at most
// the version), in schema order.
std::vector<const EntityMember*> members_at_version(const EntityType& type, std::int64_t version);

// A stored version as the signed number members are compared with.
std::int64_t comparable_version(std::uint64_t version);
std::int64_t schema_version(const EntityType& type);

// The members that field indexes count among for one entity type in one
// file, chosen once so that each field resolves in constant time.
struct FieldResolver {
  std::vector<const EntityMember*> base;
  std::vector<const EntityMember*> own;

  // The member's kind, or null when the index names no member.
  const ValueKind* kind_of(std::uint16_t index) const;
};

FieldResolver field_resolver(const EntitySchema& schema, std::string_view type_name, const TypeVersions& versions);

// The kind of the member that `index` names in a file with these type
// versions, or null.
const ValueKind* entity_field(const EntitySchema& schema, std::string_view type_name, std::uint16_t index,
                              const TypeVersions& versions);

struct FieldSlot {
  std::uint16_t index = 0;
  ValueKind kind;
  bool operator==(const FieldSlot&) const = default;
};

// Property name to field index and kind, ordered by name. An own member
// whose name a base member already took is entered as "{type}.{member}".
using FieldTable = std::map<std::string, FieldSlot>;

// `listed` says whether the file's type table lists the type, with
// `listed_version`; otherwise the type's schema version is used.
Result<FieldTable> entity_field_table(const EntitySchema& schema, std::string_view type_name, bool listed,
                                      std::uint64_t listed_version);

// Field index to property name: a field table turned around, for naming the
// fields of records as they are read.
using FieldNames = std::unordered_map<std::uint16_t, std::string>;
FieldNames invert(const FieldTable& table);

}  // namespace tessaloom::game
