// The game's .entities container: a header, the table of entity types the
// file uses with the layout version of each, and one record per entity whose
// body stays undecoded here (bodies are read from the caller's bytes through
// their offset and length). Every number is little-endian; nothing is padded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom::game {

inline constexpr std::string_view kEntitiesTag = "enty";
inline constexpr std::size_t kEntitiesHeaderU16At = 4;
inline constexpr std::size_t kEntitiesHeaderU64At = 6;
inline constexpr std::size_t kEntitiesTypeCountAt = 14;
inline constexpr std::size_t kEntitiesTypesAt = 22;
// A record's fixed part: u32 id, u16 type index, u32 body length.
inline constexpr std::size_t kEntityRecordFixedSize = 10;

struct TypeEntry {
  std::string name;
  std::uint64_t version = 0;  // the type's layout version the file was written with
  bool operator==(const TypeEntry&) const = default;
};

struct EntityRecord {
  // The record's position in the file's type table: one long type name is
  // kept once, not once per record.
  std::uint16_t type_index = 0;
  std::uint32_t id = 0;
  std::uint64_t body_offset = 0;  // within the file's bytes
  std::uint32_t body_len = 0;
};

struct EntitiesFile {
  std::uint16_t header_u16 = 0;
  std::uint64_t header_u64 = 0;
  std::vector<TypeEntry> types;  // in file order; records refer to them by position
  std::vector<EntityRecord> records;
  // Where the u32 entity count lies, which is where the type table ends.
  std::uint64_t count_offset = 0;
};

// Checks, in this order, so that the first fault in the file decides the
// message: the tag, the fixed header, each type entry, the entity count, each
// record, and that nothing follows the last record.
Result<EntitiesFile> parse_entities(std::span<const std::uint8_t> bytes);

// The name of the type that a record of a file that `parse_entities`
// accepted selects.
const std::string& entity_record_type_name(const EntitiesFile& file, const EntityRecord& record);

// The body of one record of a file that `parse_entities` accepted.
std::span<const std::uint8_t> entity_record_body(std::span<const std::uint8_t> bytes, const EntityRecord& record);

}  // namespace tessaloom::game
