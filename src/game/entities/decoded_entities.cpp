#include "game/entities/decoded_entities.h"

#include <fmt/format.h>

#include <limits>
#include <new>
#include <unordered_map>

#include "common/little_endian.h"

namespace tessaloom::game {

namespace {

constexpr const char* kOutOfRange = "out of range integral type conversion attempted";
constexpr std::uint64_t kLargestTypeIndex = std::numeric_limits<std::uint16_t>::max();
constexpr std::uint64_t kLargestCount = std::numeric_limits<std::uint32_t>::max();
// The text property maps give an entity with data they can't read.
constexpr const char* kCantBeRead = "data that can't be read";

// Type name to its position in a type table; of two entries with one name,
// the later position.
std::unordered_map<std::string, std::size_t> type_positions(std::span<const TypeEntry> types) {
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = 0; i < types.size(); ++i) positions[types[i].name] = i;
  return positions;
}

// A type table's entries with their names, and each name once more as the
// text its entities share.
std::uint64_t types_held(std::span<const TypeEntry> types) {
  // A shared text's block holds its two counts and the text's object.
  constexpr std::uint64_t kSharedText = 2 * sizeof(void*) + sizeof(std::string);
  std::uint64_t held = held_size(types.size() * sizeof(TypeEntry));
  for (const auto& type : types) held += 2 * text_held(type.name.size()) + held_size(kSharedText);
  return held;
}

void append_record(std::vector<std::uint8_t>& out, std::uint32_t id, std::uint16_t type_index,
                   const std::vector<std::uint8_t>& body) {
  append_u32_le(out, id);
  append_u16_le(out, type_index);
  append_u32_le(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

DecodedEntity decode_entity(const EntitySchema& schema, std::span<const std::uint8_t> bytes, const EntitiesFile& file,
                            const EntityRecord& record) {
  ValueBudget budget = value_budget(bytes.size());
  return decode_entity_body(schema, entity_record_type_name(file, record), record.id,
                            entity_record_body(bytes, record), type_versions(file.types), budget);
}

namespace {

// The entity being decoded, for the message when its file can't be held.
struct Decoding {
  EntityTypeName type_name;
  std::uint32_t id = 0;
  bool started = false;
};

Error unreadable(const Decoding& at) {
  if (!at.started) return error(kCantBeRead);
  return error(fmt::format("{} {}: {}", at.type_name, at.id, kCantBeRead));
}

Result<DecodedEntities> decode_file(const EntitySchema& schema, std::span<const std::uint8_t> bytes, Decoding& at) {
  auto file = parse_entities(bytes);
  if (!file) return file.error();
  const TypeVersions versions = type_versions(file->types);
  DecodedEntities document;
  document.header_u16 = file->header_u16;
  document.header_u64 = file->header_u64;
  // One shared name per listed type, handed to every entity of that type.
  std::vector<EntityTypeName> names;
  names.reserve(file->types.size());
  for (const auto& type : file->types) names.emplace_back(type.name);
  // One budget for the whole file: its lists together make at most a fixed
  // share of its size in elements, and its entities, fields and list
  // elements hold at most a fixed multiple of its size, so what the document
  // holds follows the file. A file past it is one this reader can't hold, as
  // when memory runs out.
  ValueBudget budget = value_budget(bytes.size());
  const std::uint64_t records_held = held_size(file->records.size() * sizeof(EntityRecord));
  const std::uint64_t names_held = held_size(names.size() * sizeof(EntityTypeName));
  const std::uint64_t versions_held = type_versions_held(file->types);
  if (!take_held(budget, records_held + names_held + versions_held + types_held(file->types)) ||
      !take_held(budget, held_size(file->records.size() * sizeof(DecodedEntity))))
    return unreadable(at);
  document.entities.reserve(file->records.size());
  for (const auto& record : file->records) {
    at = Decoding{names[record.type_index], record.id, true};
    document.entities.push_back(decode_entity_body(schema, names[record.type_index], record.id,
                                                   entity_record_body(bytes, record), versions, budget));
    if (budget.ran_out) return unreadable(at);
  }
  document.types = std::move(file->types);
  // The records, the versions and the list of names go when this returns;
  // the names themselves stay with the entities.
  give_back_held(budget, records_held + names_held + versions_held);
  document.maps_may_hold = budget.bytes_left;
  return document;
}

}  // namespace

Result<DecodedEntities> read_entities(const EntitySchema& schema, std::span<const std::uint8_t> bytes) {
  // The budget bounds what the lists make, but the document still grows
  // with the file; running out of memory makes this file unreadable here
  // rather than ending the thread that reads it.
  Decoding at;
  try {
    return decode_file(schema, bytes, at);
  } catch (const std::bad_alloc&) {
    return unreadable(at);
  }
}

Result<std::vector<std::uint8_t>> encode_entities(const EntitySchema& schema, const DecodedEntities& document) {
  std::vector<std::uint8_t> out;
  out.insert(out.end(), kEntitiesTag.begin(), kEntitiesTag.end());
  append_u16_le(out, document.header_u16);
  append_u64_le(out, document.header_u64);
  append_u64_le(out, document.types.size());

  std::unordered_map<std::string, std::uint16_t> noted;
  for (std::size_t i = 0; i < document.types.size(); ++i) {
    if (i > kLargestTypeIndex) return error(kOutOfRange);
    const auto& type = document.types[i];
    append_u64_le(out, type.name.size());
    out.insert(out.end(), type.name.begin(), type.name.end());
    append_u64_le(out, type.version);
    noted[type.name] = static_cast<std::uint16_t>(i);
  }

  if (document.entities.size() > kLargestCount) return error(kOutOfRange);
  append_u32_le(out, static_cast<std::uint32_t>(document.entities.size()));

  const TypeVersions versions = type_versions(document.types);
  for (const auto& entity : document.entities) {
    auto body = encode_entity_body(schema, entity, versions);
    if (!body) return body.error();
    const auto it = noted.find(entity.type_name);
    if (it == noted.end()) return error(fmt::format("{} isn't in the type table", entity.type_name));
    if (body->size() > kLargestCount) return error(kOutOfRange);
    append_record(out, entity.id, it->second, *body);
  }
  return out;
}

Result<std::vector<std::uint8_t>> append_entities(const EntitySchema& schema, std::span<const std::uint8_t> bytes,
                                                  std::span<const DecodedEntity> entities) {
  auto file = parse_entities(bytes);
  if (!file) return file.error();

  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  const std::uint64_t count = file->records.size() + static_cast<std::uint64_t>(entities.size());
  if (count > kLargestCount) return error(kOutOfRange);
  store_le<std::uint32_t>(out.data() + file->count_offset, static_cast<std::uint32_t>(count));

  const TypeVersions versions = type_versions(file->types);
  const auto positions = type_positions(file->types);
  for (const auto& entity : entities) {
    auto body = encode_entity_body(schema, entity, versions);
    if (!body) return body.error();
    const auto it = positions.find(entity.type_name);
    if (it == positions.end()) return error(fmt::format("{} isn't in this file", entity.type_name));
    // A record names its type in 16 bits; a type listed past that can't be
    // referred to.
    if (body->size() > kLargestCount || it->second > kLargestTypeIndex) return error(kOutOfRange);
    append_record(out, entity.id, static_cast<std::uint16_t>(it->second), *body);
  }
  return out;
}

}  // namespace tessaloom::game
