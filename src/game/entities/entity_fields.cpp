/*
 * Turns stored field indexes into schema members, and entity types into tables of property names.
 * Both rest on members_at_version: an index counts positions in that filtered list, so a different
 * version can shift the fields behind a skipped member. Own members go by the version the file
 * lists, else by the schema's, while base members go by the base type's schema version. Resolvers
 * and returned kinds point into the schema, which must stay alive and unchanged while they are
 * used; field tables hold copies.
 */
#include "game/entities/entity_fields.h"

#include <fmt/format.h>

#include <limits>

#include "game/entities/value_codec.h"

namespace tessaloom::game {

namespace {

// Tests compare this text word for word.
constexpr const char* kOutOfRange = "out of range integral type conversion attempted";
constexpr std::uint16_t kLargestIndex = std::numeric_limits<std::uint16_t>::max();

// The base type is the schema entry whose name is empty; null means the schema has none, and then
// there are no base members.
const EntityType* base_type(const EntitySchema& schema) {
  const auto it = schema.types.find(std::string());
  return it == schema.types.end() ? nullptr : &it->second;
}

}  // namespace

TypeVersions type_versions(std::span<const TypeEntry> types) {
  TypeVersions versions;
  for (const auto& type : types) versions[type.name] = type.version;
  return versions;
}

// Lets a caller charge its budget before the map is built. Entries that repeat a name are counted
// in full although the map keeps one node for them, so the sum errs upward.
std::uint64_t type_versions_held(std::span<const TypeEntry> types) {
  // A node holds its link, the name and version, and the name's hash; the
  // buckets grow to about twice the entries and are held twice while they
  // grow.
  constexpr std::uint64_t kNode = sizeof(void*) + sizeof(TypeVersions::value_type) + sizeof(std::size_t);
  constexpr std::uint64_t kBuckets = 4 * sizeof(void*);
  std::uint64_t held = 0;
  for (const auto& type : types) held += held_size(kNode) + text_held(type.name.size()) + kBuckets;
  return held;
}

// A plain cast would turn 2^63 and above into negative numbers, and members with a first_version
// of 0 or more would vanish.
std::int64_t comparable_version(std::uint64_t version) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(version > largest ? largest : version);
}

std::int64_t schema_version(const EntityType& type) {
  return type.version ? comparable_version(*type.version) : kUnversionedTypeVersion;
}

// A first_version of -1 means present at any version. A member from version 12 is left out at 4,
// and those behind it move up one position.
std::vector<const EntityMember*> members_at_version(const EntityType& type, std::int64_t version) {
  std::vector<const EntityMember*> present;
  present.reserve(type.members.size());
  for (const auto& member : type.members) {
    if (member.first_version == -1 || member.first_version <= version) present.push_back(&member);
  }
  return present;
}

// Index 0x2003 has bit 12 clear, so it is base position 3; 0xF000 has it set and is own position
// 0.
const ValueKind* FieldResolver::kind_of(std::uint16_t index) const {
  const auto& members = (index & kOwnMemberBit) != 0 ? own : base;
  const std::size_t position = index & kMemberPositionMask;
  return position < members.size() ? &members[position]->kind : nullptr;
}

FieldResolver field_resolver(const EntitySchema& schema, std::string_view type_name, const TypeVersions& versions) {
  FieldResolver resolver;
  // The file's versions aren't consulted for the base type, even if they list it.
  if (const EntityType* base = base_type(schema)) resolver.base = members_at_version(*base, schema_version(*base));
  // A type that the schema lacks has no members of its own.
  const auto it = schema.types.find(std::string(type_name));
  if (it != schema.types.end()) {
    const auto listed = versions.find(it->first);
    const std::int64_t version = listed != versions.end() ? comparable_version(listed->second) : schema_version(it->second);
    resolver.own = members_at_version(it->second, version);
  }
  return resolver;
}

const ValueKind* entity_field(const EntitySchema& schema, std::string_view type_name, std::uint16_t index,
                              const TypeVersions& versions) {
  // Only one of the two member lists is needed for one index.
  if ((index & kOwnMemberBit) == 0) {
    const EntityType* base = base_type(schema);
    if (base == nullptr) return nullptr;
    FieldResolver resolver;
    resolver.base = members_at_version(*base, schema_version(*base));
    // The kind lives in the schema, so the pointer stays good after this local resolver is gone.
    return resolver.kind_of(index);
  }
  return field_resolver(schema, type_name, versions).kind_of(index);
}

Result<FieldTable> entity_field_table(const EntitySchema& schema, std::string_view type_name, bool listed,
                                      std::uint64_t listed_version) {
  // An empty name is refused up front, because the lookup would otherwise find the base type.
  const auto it = type_name.empty() ? schema.types.end() : schema.types.find(std::string(type_name));
  if (it == schema.types.end()) return error(fmt::format("unknown entity type {}", type_name));

  FieldTable table;
  // Base members go in first, so that they keep their plain names and an own member of the same
  // name gets the prefix.
  if (const EntityType* base = base_type(schema)) {
    const auto members = members_at_version(*base, schema_version(*base));
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (j > kLargestIndex) return error(kOutOfRange);
      table.insert_or_assign(members[j]->name, FieldSlot{static_cast<std::uint16_t>(j), members[j]->kind});
    }
  }

  const std::int64_t version = listed ? comparable_version(listed_version) : schema_version(it->second);
  const auto members = members_at_version(it->second, version);
  for (std::size_t k = 0; k < members.size(); ++k) {
    // The index itself must fit 16 bits, not only the position: a position
    // past 0xEFFF would wrap onto a base member's index.
    if (k > static_cast<std::size_t>(kLargestIndex - kOwnMemberBit)) return error(kOutOfRange);
    const auto index = static_cast<std::uint16_t>(k + kOwnMemberBit);
    const std::string& name = members[k]->name;
    // Door's own mesh_name becomes "Door.mesh_name" this way. The count also sees names that
    // earlier own members took.
    std::string key = table.count(name) ? fmt::format("{}.{}", type_name, name) : name;
    table.insert_or_assign(std::move(key), FieldSlot{index, members[k]->kind});
  }
  return table;
}

FieldNames invert(const FieldTable& table) {
  FieldNames names;
  // If two names had one index, emplace would keep the first in name order.
  for (const auto& [name, slot] : table) names.emplace(slot.index, name);
  return names;
}

}  // namespace tessaloom::game
