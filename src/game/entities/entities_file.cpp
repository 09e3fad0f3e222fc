#include "game/entities/entities_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"
#include "common/utf8_check.h"

namespace tessaloom::game {

namespace {

constexpr const char* kCutShort = "the file is cut short";
// A type entry's name length and version, with an empty name.
constexpr std::uint64_t kSmallestTypeEntry = 16;

}  // namespace

Result<EntitiesFile> parse_entities(std::span<const std::uint8_t> bytes) {
  const std::size_t len = bytes.size();
  if (len < kEntitiesTag.size() || std::memcmp(bytes.data(), kEntitiesTag.data(), kEntitiesTag.size()) != 0)
    return error("not an .entities file");
  if (len < kEntitiesTypesAt) return error(kCutShort);

  EntitiesFile file;
  file.header_u16 = load_u16_le(bytes.data() + kEntitiesHeaderU16At);
  file.header_u64 = load_u64_le(bytes.data() + kEntitiesHeaderU64At);
  const std::uint64_t type_count = load_u64_le(bytes.data() + kEntitiesTypeCountAt);

  // Every bound below compares against what is left, never a sum that could
  // wrap. A count sizes a reservation only as far as the bytes left could
  // hold its entries; a count larger than the file simply runs out of bytes.
  // Reserved, the lists hold what they need rather than up to twice that
  // (and three times while they grow).
  std::size_t at = kEntitiesTypesAt;
  const auto left = [&] { return len - at; };
  file.types.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(type_count, left() / kSmallestTypeEntry)));
  for (std::uint64_t i = 0; i < type_count; ++i) {
    if (left() < 8) return error(kCutShort);
    const std::uint64_t name_len = load_u64_le(bytes.data() + at);
    at += 8;
    if (name_len > left()) return error(kCutShort);
    const auto name = bytes.subspan(at, static_cast<std::size_t>(name_len));
    if (const auto fault = find_utf8_fault(name)) return error(utf8_fault_message(*fault));
    at += name.size();
    if (left() < 8) return error(kCutShort);
    TypeEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(name.data()), name.size());
    entry.version = load_u64_le(bytes.data() + at);
    at += 8;
    file.types.push_back(std::move(entry));
  }

  file.count_offset = at;
  if (left() < 4) return error(kCutShort);
  const std::uint32_t entity_count = load_u32_le(bytes.data() + at);
  at += 4;

  file.records.reserve(std::min<std::size_t>(entity_count, left() / kEntityRecordFixedSize));
  for (std::uint32_t i = 0; i < entity_count; ++i) {
    if (left() < kEntityRecordFixedSize) return error(kCutShort);
    EntityRecord record;
    record.id = load_u32_le(bytes.data() + at);
    const std::uint16_t type_index = load_u16_le(bytes.data() + at + 4);
    record.body_len = load_u32_le(bytes.data() + at + 6);
    if (type_index >= file.types.size()) return error("a record of an unlisted type");
    at += kEntityRecordFixedSize;
    if (record.body_len > left()) return error(kCutShort);
    record.type_index = type_index;
    record.body_offset = at;
    at += record.body_len;
    file.records.push_back(std::move(record));
  }

  if (left() > 0) return error(fmt::format("{} bytes after the last record", left()));
  return file;
}

const std::string& entity_record_type_name(const EntitiesFile& file, const EntityRecord& record) {
  return file.types.at(record.type_index).name;
}

std::span<const std::uint8_t> entity_record_body(std::span<const std::uint8_t> bytes, const EntityRecord& record) {
  if (record.body_offset > bytes.size() || record.body_len > bytes.size() - record.body_offset) return {};
  return bytes.subspan(static_cast<std::size_t>(record.body_offset), record.body_len);
}

}  // namespace tessaloom::game
