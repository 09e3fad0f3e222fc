// One writer of the game's binary files for tests and the synthetic game:
// level packages and entities files, good ones by default and deliberately
// bad ones through the fault fields (cut records, names that aren't UTF-8,
// offsets past the end, duplicate names, a non-zero skipped byte).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/package/package_format.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::testing {

using ByteVector = std::vector<std::uint8_t>;

ByteVector bytes_of(std::string_view text);

// ---- level packages --------------------------------------------------------

struct TestPackageEntry {
  std::string name;  // any bytes: UTF-8 or not
  ByteVector data;
  std::optional<std::uint64_t> recorded_size;    // instead of data.size()
  std::optional<std::uint64_t> recorded_offset;  // instead of where the data lie
  std::uint8_t skipped_byte = 0;                 // the byte after the name
};

// An entry named `name` holding the bytes of `data`, recorded truthfully.
TestPackageEntry package_entry(std::string_view name, std::string_view data);

struct TestPackage {
  std::vector<TestPackageEntry> entries;  // data written in this order from offset 64
  std::string tag = "simp";
  std::string toc_tag = "toc!";
  std::optional<std::uint64_t> recorded_count;       // instead of entries.size()
  std::optional<std::uint64_t> recorded_toc_offset;  // instead of where the table lies
  ByteVector after_records;                          // bytes after the last record
  std::optional<std::size_t> cut_at;                 // keep only this many bytes
};

// Opaque header bytes (all but the tag and the table's offset) with a
// recognisable pattern, so tests can see them travel unchanged.
game::PackageHeader test_package_header();

ByteVector package_bytes(const TestPackage& package);
std::filesystem::path write_test_package(const std::filesystem::path& path, const TestPackage& package);
void write_file_bytes(const std::filesystem::path& path, const ByteVector& bytes);
ByteVector read_file_bytes(const std::filesystem::path& path);

// A large package for benchmarks: `entries` entries of `entry_size` bytes
// with names like the game's, then `extra`. Sixteen distinct bodies of
// pseudo-random bytes take turns, so the file is not all alike while its
// making holds only sixteen bodies in memory. Written with `write_package`.
Status make_synthetic_package(const std::filesystem::path& path, std::size_t entries, std::size_t entry_size,
                              const std::vector<TestPackageEntry>& extra = {});

// ---- entities files --------------------------------------------------------

struct TestEntityType {
  std::string name;  // any bytes: UTF-8 or not
  std::uint64_t version = 1;
  std::optional<std::uint64_t> recorded_name_len;  // instead of name.size()
};

struct TestEntityRecord {
  std::uint32_t id = 0;
  std::uint16_t type_index = 0;
  ByteVector body;
  std::optional<std::uint32_t> recorded_body_len;  // instead of body.size()
};

struct TestEntities {
  std::string tag = "enty";
  std::uint16_t header_u16 = 0x0102;
  std::uint64_t header_u64 = 0x1122334455667788;
  std::vector<TestEntityType> types;
  std::vector<TestEntityRecord> records;
  std::optional<std::uint64_t> recorded_type_count;    // instead of types.size()
  std::optional<std::uint32_t> recorded_entity_count;  // instead of records.size()
  ByteVector after_records;
  std::optional<std::size_t> cut_at;
};

ByteVector entities_bytes(const TestEntities& file);

// A hostile file: one type whose name is `name_bytes` long and `records`
// empty records of it, so that a reader copying the name into each record
// holds records x name.
ByteVector entities_with_one_long_type_name(std::size_t name_bytes, std::uint32_t records);

// Shorthands for the records tests list.
TestEntityType entity_type(std::string name, std::uint64_t version);
TestEntityRecord entity_record(std::uint32_t id, std::uint16_t type_index, ByteVector body);

// ---- entity bodies ---------------------------------------------------------

// Appends the raw pieces of a body: fields are index, default, value, and
// fields are separated by 0xFD.
class BodyWriter {
 public:
  BodyWriter& index(std::uint16_t field_index);
  BodyWriter& separator();
  BodyWriter& u8(std::uint8_t v);
  BodyWriter& u16(std::uint16_t v);
  BodyWriter& u32(std::uint32_t v);
  BodyWriter& u64(std::uint64_t v);
  BodyWriter& f32(float v);
  BodyWriter& f32_bits(std::uint32_t bits);
  BodyWriter& f64(double v);
  BodyWriter& f64_bits(std::uint64_t bits);
  BodyWriter& str(std::string_view text);
  BodyWriter& raw(const ByteVector& bytes);
  const ByteVector& bytes() const { return bytes_; }

 private:
  ByteVector bytes_;
};

// ---- a small entity schema -------------------------------------------------

game::EntityMember entity_member(std::string name, game::ValueKind kind, std::int64_t first_version = -1);

// The base type (under the empty name, version 3) and two entity types:
//   base: 0 entity_flags Num(U32); future_base Num(U8) from version 5, so
//         absent; 1 position.x, 2 position.y, 3 position.z Num(F32);
//         4 mesh_name Str
//   Door (no version): 0 open Bool; 1 color Enum(U8, "Color");
//         2 mesh_name Str (named "Door.mesh_name" beside the base's)
//   Guy (version 12): speed Num(F64); since_4 Num(I16) from 4; since_12
//         Raw(2) from 12; path Array(Floats(3)); tags Array(Str);
//         big Num(I64); small Num(I8)
game::EntitySchema sample_entity_schema();

}  // namespace tessaloom::testing
