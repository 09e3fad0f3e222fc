/*
 * Builds package and entities files byte by byte for tests, including malformed ones. Counts,
 * sizes and offsets are computed from the content unless the description gives a recorded value,
 * which is then written in their place without moving any data. Cutting is the last step, so the
 * numbers still describe the uncut file. BodyWriter makes bytes for the record bodies that
 * entities_bytes stores, and sample_entity_schema supplies types to go with them.
 * make_synthetic_package instead goes through the game's own package writer.
 */
#include "testing/game_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/little_endian.h"
#include "game/package/package_writer.h"

namespace tessaloom::testing {

ByteVector bytes_of(std::string_view text) { return ByteVector(text.begin(), text.end()); }

namespace {

void append_text(ByteVector& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Only shortens: a position at or past the end changes nothing, and 0 leaves an empty file.
void cut(ByteVector& bytes, std::optional<std::size_t> at) {
  if (at && *at < bytes.size()) bytes.resize(*at);
}

}  // namespace

TestPackageEntry package_entry(std::string_view name, std::string_view data) {
  TestPackageEntry entry;
  entry.name = std::string(name);
  entry.data = bytes_of(data);
  return entry;
}

game::PackageHeader test_package_header() {
  game::PackageHeader header{};
  // Each byte's value follows from its position, 0xA4 at index 4, so a byte that was moved or lost
  // shows. The tag is copied in afterwards because the loop would overwrite it.
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(0xA0 + i);
  std::memcpy(header.data(), "simp", 4);
  return header;
}

ByteVector package_bytes(const TestPackage& package) {
  game::PackageHeader header = test_package_header();
  ByteVector out(header.begin(), header.end());
  // A tag shorter than four bytes replaces only the start: xy gives xymp.
  for (std::size_t i = 0; i < 4 && i < package.tag.size(); ++i) out[i] = static_cast<std::uint8_t>(package.tag[i]);

  std::vector<std::uint64_t> offsets;
  for (const auto& entry : package.entries) {
    offsets.push_back(out.size());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  const std::uint64_t toc = out.size();
  // The offset is known only once the data is in place, so it is patched into the copy of the
  // header in out; changing `header` at this point would have no effect.
  store_le<std::uint64_t>(out.data() + game::kTocOffsetAt, package.recorded_toc_offset.value_or(toc));

  append_text(out, package.toc_tag);
  append_u32_le(out, 0);
  append_u64_le(out, package.recorded_count.value_or(package.entries.size()));
  out.insert(out.end(), 48, 0);
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    const auto& entry = package.entries[i];
    append_u32_le(out, static_cast<std::uint32_t>(entry.name.size()));
    append_text(out, entry.name);
    out.push_back(entry.skipped_byte);
    append_u64_le(out, entry.recorded_size.value_or(entry.data.size()));
    append_u64_le(out, entry.recorded_offset.value_or(offsets[i]));
  }
  out.insert(out.end(), package.after_records.begin(), package.after_records.end());
  cut(out, package.cut_at);
  return out;
}

void write_file_bytes(const std::filesystem::path& path, const ByteVector& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check covers opening and writing, since a write to a stream that failed to open does
  // nothing and leaves it failed.
  if (!file) throw std::runtime_error("couldn't write " + path.string());
}

ByteVector read_file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("couldn't read " + path.string());
  return ByteVector(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::filesystem::path write_test_package(const std::filesystem::path& path, const TestPackage& package) {
  write_file_bytes(path, package_bytes(package));
  return path;
}

ByteVector entities_bytes(const TestEntities& file) {
  ByteVector out;
  append_text(out, file.tag);
  append_u16_le(out, file.header_u16);
  append_u64_le(out, file.header_u64);
  append_u64_le(out, file.recorded_type_count.value_or(file.types.size()));
  for (const auto& type : file.types) {
    append_u64_le(out, type.recorded_name_len.value_or(type.name.size()));
    append_text(out, type.name);
    append_u64_le(out, type.version);
  }
  append_u32_le(out, file.recorded_entity_count.value_or(static_cast<std::uint32_t>(file.records.size())));
  // A record takes 10 bytes before its body: 4 for the id, 2 for type_index and 4 for the body
  // length. type_index isn't checked against the types, so a test can write one that points past
  // them.
  for (const auto& record : file.records) {
    append_u32_le(out, record.id);
    append_u16_le(out, record.type_index);
    append_u32_le(out, record.recorded_body_len.value_or(static_cast<std::uint32_t>(record.body.size())));
    out.insert(out.end(), record.body.begin(), record.body.end());
  }
  out.insert(out.end(), file.after_records.begin(), file.after_records.end());
  cut(out, file.cut_at);
  return out;
}

// Calls append and return the same writer for chaining. Nothing checks their order, so the caller
// must put each index, value and separator where the format wants it.
BodyWriter& BodyWriter::index(std::uint16_t field_index) { return u16(field_index); }
BodyWriter& BodyWriter::separator() { return u8(0xFD); }
BodyWriter& BodyWriter::u8(std::uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
BodyWriter& BodyWriter::u16(std::uint16_t v) {
  append_u16_le(bytes_, v);
  return *this;
}
BodyWriter& BodyWriter::u32(std::uint32_t v) {
  append_u32_le(bytes_, v);
  return *this;
}
BodyWriter& BodyWriter::u64(std::uint64_t v) {
  append_u64_le(bytes_, v);
  return *this;
}
// Stores the bit pattern and doesn't convert the number: 1.0f becomes 0x3F800000, low byte first,
// where a cast would write 1.
BodyWriter& BodyWriter::f32(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return u32(bits);
}
BodyWriter& BodyWriter::f32_bits(std::uint32_t bits) { return u32(bits); }
BodyWriter& BodyWriter::f64(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return u64(bits);
}
BodyWriter& BodyWriter::f64_bits(std::uint64_t bits) { return u64(bits); }
// A u64 length comes first and no terminator follows the text, so abc takes 11 bytes.
BodyWriter& BodyWriter::str(std::string_view text) {
  u64(text.size());
  append_text(bytes_, text);
  return *this;
}
BodyWriter& BodyWriter::raw(const ByteVector& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

game::EntityMember entity_member(std::string name, game::ValueKind kind, std::int64_t first_version) {
  game::EntityMember member;
  member.name = std::move(name);
  member.kind = std::move(kind);
  member.first_version = first_version;
  return member;
}

game::EntitySchema sample_entity_schema() {
  using game::NumberKind;
  game::EntitySchema schema;
  // Has to agree with the number kind given to Door's color member below.
  schema.enum_kinds["Color"] = NumberKind::U8;

  game::EntityType base;
  // Members lie on both sides of this version: future_base starts at 5, above it, while position.x
  // starts at 1 and position.y exactly at 3.
  base.version = 3;
  base.members = {entity_member("entity_flags", game::num_kind(NumberKind::U32)),
                  entity_member("future_base", game::num_kind(NumberKind::U8), 5),
                  entity_member("position.x", game::num_kind(NumberKind::F32), 1),
                  entity_member("position.y", game::num_kind(NumberKind::F32), 3),
                  entity_member("position.z", game::num_kind(NumberKind::F32)),
                  entity_member("mesh_name", game::str_kind())};
  schema.types[""] = base;

  game::EntityType door;
  door.members = {entity_member("open", game::bool_kind()),
                  entity_member("color", game::enum_kind(NumberKind::U8, "Color")),
                  entity_member("mesh_name", game::str_kind())};
  schema.types["Door"] = door;

  game::EntityType guy;
  guy.version = 12;
  guy.members = {entity_member("speed", game::num_kind(NumberKind::F64)),
                 entity_member("since_4", game::num_kind(NumberKind::I16), 4),
                 entity_member("since_12", game::raw_kind(2), 12),
                 entity_member("path", game::array_kind(game::floats_kind(3))),
                 entity_member("tags", game::array_kind(game::str_kind())),
                 entity_member("big", game::num_kind(NumberKind::I64)),
                 entity_member("small", game::num_kind(NumberKind::I8))};
  schema.types["Guy"] = guy;
  return schema;
}

TestEntityType entity_type(std::string name, std::uint64_t version) {
  TestEntityType t;
  t.name = std::move(name);
  t.version = version;
  return t;
}

TestEntityRecord entity_record(std::uint32_t id, std::uint16_t type_index, ByteVector body) {
  TestEntityRecord r;
  r.id = id;
  r.type_index = type_index;
  r.body = std::move(body);
  return r;
}

// All records use type 0, so the long name is stored once. With 1,000,000 name bytes and 1000
// records the file is about 1 MB, yet a reader copying the name into each record would need about
// 1 GB.
ByteVector entities_with_one_long_type_name(std::size_t name_bytes, std::uint32_t records) {
  TestEntities file;
  file.types = {entity_type(std::string(name_bytes, 'T'), 1)};
  for (std::uint32_t id = 0; id < records; ++id) file.records.push_back(entity_record(id, 0, {}));
  return entities_bytes(file);
}

Status make_synthetic_package(const std::filesystem::path& path, std::size_t entries, std::size_t entry_size,
                              const std::vector<TestPackageEntry>& extra) {
  // The numbered entries take these 16 bodies in turn, so entry 17 gets body 1 again and a larger
  // count needs no more generated data.
  std::vector<ByteVector> bodies(16, ByteVector(entry_size));
  // State of a xorshift generator. The fixed seed gives the same bytes on every run; it must not
  // be 0, because the state would then stay 0 and so would all the bytes.
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (auto& body : bodies) {
    for (auto& b : body) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      b = static_cast<std::uint8_t>(x);
    }
  }
  std::vector<game::PackageItem> items;
  for (std::size_t i = 0; i < entries; ++i) {
    items.push_back({"data-common/level_" + std::to_string(i) + ".entities",
                     game::PackageSource::bytes(bodies[i % bodies.size()])});
  }
  for (const auto& entry : extra) items.push_back({entry.name, game::PackageSource::bytes(entry.data)});
  return game::write_package(path, test_package_header(), items, nullptr);
}

}  // namespace tessaloom::testing
