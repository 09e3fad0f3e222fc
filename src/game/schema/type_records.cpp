/*
 * Builds struct and enum records that own their text from the bytes of the image. The two public
 * lookups go through a cache keyed by address and, on a miss, to the private readers, which follow
 * string records, aliases and member or value arrays. Address sums that could pass 2^64 go through
 * add(), and a failure anywhere inside travels up as an empty optional. All reads of one reader
 * draw on the same two budgets, which are never refilled, so earlier reads decide how much later
 * ones may still keep.
 */
#include "game/schema/type_records.h"

#include <fmt/format.h>

#include "game/schema/utf8_lossy.h"

namespace tessaloom::game {
namespace {

// Takes digits from the low end and puts each in front: 136 gives "6", "36", then "136". Zero is
// answered first because the loop would leave its text empty.
std::string decimal(u128 v) {
  if (v == 0) return "0";
  std::string digits;
  while (v > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return digits;
}

// The sum is made in 128 bits so that it can't wrap: 2^64 - 8 plus 16 is refused instead of
// turning into address 8. The second operand is 128 bits wide because callers pass an index times
// a record size.
std::optional<std::uint64_t> add(std::uint64_t a, u128 b) {
  const u128 sum = u128{a} + b;
  if (sum > UINT64_MAX) return std::nullopt;
  return static_cast<std::uint64_t>(sum);
}

}  // namespace

// A refused charge spends nothing. With 100 bytes left, one 64-byte member passes and leaves 36; a
// second is refused, while a 16-byte note would still pass.
bool TypeRecordReader::charge(std::uint64_t file_bytes) {
  if (file_bytes > record_budget_) return false;
  record_budget_ -= file_bytes;
  return true;
}

std::optional<std::string> TypeRecordReader::read_string_record(std::uint64_t address) {
  const auto record = read_at(image_, address, kStringRecordSize);
  if (!record) return std::nullopt;
  const std::uint64_t length = load_le(record->data(), 8);
  const std::uint64_t text = load_le(record->data() + 8, 8);
  // No text, a null address or a length over the limit counts as an empty string and not as a
  // failure, so the record around it can still be read. A length of 4096 goes on to the read; 4097
  // gives "".
  if (length == 0 || length > kMaxStringLength || text == 0) return std::string();
  const auto bytes = read_at(image_, text, length);
  if (!bytes || length > text_budget_) return std::nullopt;
  text_budget_ -= length;
  const std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Well-formed text is copied unchanged. Otherwise the round trip through code points yields
  // valid UTF-8, in which a single stray byte grows to the three bytes of U+FFFD.
  if (is_valid_utf8(raw)) return std::string(raw);
  return encode_utf8(decode_utf8_lossy(raw));
}

std::optional<std::uint64_t> TypeRecordReader::resolve_alias(std::uint64_t address) {
  // The bound is what ends a ring of aliases pointing at each other. A plain chain stops earlier,
  // at the first record whose tag isn't an alias; an address that is no alias comes back after one
  // tag read.
  for (std::uint64_t moves = 0; moves < kMaxAliasLinks; ++moves) {
    const auto tag = read_u32(image_, address);
    if (!tag) return std::nullopt;
    if (*tag != kTagAlias) return address;
    const auto next = add(address, kAliasOf);
    if (!next) return std::nullopt;
    const auto target = read_u64(image_, *next);
    if (!target) return std::nullopt;
    address = *target;
  }
  return address;  // after the last link, taken as it is
}

std::optional<std::string> TypeRecordReader::int_type_text(std::uint64_t address) {
  const auto resolved = resolve_alias(address);
  if (!resolved) return std::nullopt;
  const auto at_signed = add(*resolved, kIntSigned);
  const auto at_size = add(*resolved, kRecordSize);
  if (!at_signed || !at_size) return std::nullopt;
  const auto is_signed = read_u8(image_, *at_signed);
  const auto size = read_u64(image_, *at_size);
  if (!is_signed || !size) return std::nullopt;
  // Exactly: a huge size must not wrap into a plausible width.
  std::string text(*is_signed != 0 ? "s" : "u");
  // A signed type of size 4 gives "s32". In 64 bits a size of 2^61 + 4 times 8 would wrap to 32
  // and look just like it.
  text += decimal(u128{*size} * 8);
  return text;
}

std::optional<TypeShape> TypeRecordReader::type_shape(std::uint64_t address) {
  if (const auto it = shapes_.find(address); it != shapes_.end()) return it->second;
  std::optional<TypeShape> shape;
  if (const auto resolved = resolve_alias(address)) {
    const auto tag = read_u32(image_, *resolved);
    const auto at_size = add(*resolved, kRecordSize);
    const auto size = at_size ? read_u64(image_, *at_size) : std::nullopt;
    if (tag && size) shape = TypeShape{*tag, *size};
  }
  // Stored under the address asked for, not the resolved one, so an alias and its target have an
  // entry each. An unreadable shape is stored too and isn't tried again.
  shapes_.emplace(address, shape);
  return shape;
}

const StructRecord* TypeRecordReader::struct_record(std::uint64_t address) {
  auto it = structs_.find(address);
  // An empty result is cached as well, so a bad record costs its reads and budget once. Entries
  // are never erased and an unordered_map doesn't move its elements when it grows, so the pointers
  // handed out stay good while the reader lives.
  if (it == structs_.end()) it = structs_.emplace(address, read_struct_record(address)).first;
  return it->second ? &*it->second : nullptr;
}

const EnumRecord* TypeRecordReader::enum_record(std::uint64_t address) {
  auto it = enums_.find(address);
  if (it == enums_.end()) it = enums_.emplace(address, read_enum_record(address)).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<StructRecord> TypeRecordReader::read_struct_record(std::uint64_t address) {
  // Field reads at address + offset; a sum past 2^64 is unreadable.
  const auto u64_at = [&](std::uint64_t base, u128 offset) -> std::optional<std::uint64_t> {
    const auto at = add(base, offset);
    return at ? read_u64(image_, *at) : std::nullopt;
  };
  const auto count = u64_at(address, kStructMemberCount);
  const auto array = u64_at(address, kStructMembers);
  if (!count || !array) return std::nullopt;
  StructRecord record;
  // The count is not trusted for reserving: each member must be readable,
  // so the loop ends at the first member past the mapped bytes.
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto base = add(*array, u128{i} * kMemberRecordSize);
    // Charged before the member is read. What a record has spent stays spent when a later member
    // makes the whole record fail.
    if (!base || !charge(kMemberRecordSize)) return std::nullopt;
    MemberRecord member;
    // A plain sum is enough here because the name sits at offset 0; the other fields go through
    // add().
    auto name = read_string_record(*base + kMemberName);
    const auto type = u64_at(*base, kMemberType);
    const auto offset = u64_at(*base, kMemberOffset);
    const auto flags_at = add(*base, kMemberFlags);
    const auto flags = flags_at ? read_u32(image_, *flags_at) : std::nullopt;
    const auto note_count = u64_at(*base, kMemberNoteCount);
    if (!name || !type || !offset || !flags || !note_count) return std::nullopt;
    member.name = std::move(*name);
    member.type_address = *type;
    member.offset = *offset;
    member.flags = *flags;
    // Only 1 to 63 notes are followed. Any other count keeps the member with no notes, and the
    // notes address isn't even read.
    if (*note_count >= 1 && *note_count <= 63) {
      const auto notes = u64_at(*base, kMemberNotes);
      if (!notes) return std::nullopt;
      for (std::uint64_t n = 0; n < *note_count; ++n) {
        const auto at = add(*notes, u128{n} * kStringRecordSize);
        if (!at || !charge(kStringRecordSize)) return std::nullopt;
        auto note = read_string_record(*at);
        if (!note) return std::nullopt;
        member.notes.push_back(std::move(*note));
      }
    }
    // Required of every member, static or not; the static flag matters only in the version search
    // below.
    const auto static_offset = u64_at(*base, kMemberStaticOffset);
    if (!static_offset) return std::nullopt;
    member.static_offset = *static_offset;
    record.members.push_back(std::move(member));
  }
  const auto name_at = add(address, kRecordName);
  auto name = name_at ? read_string_record(*name_at) : std::nullopt;
  const auto size = u64_at(address, kRecordSize);
  if (!name || !size) return std::nullopt;
  record.name = std::move(*name);
  record.size = *size;

  const auto static_data = u64_at(address, kStructStaticData);
  // The version is optional: missing static data leaves it unset and the record still succeeds.
  // The loop runs on after a match, so the last static VERSION member wins, and an unreadable one
  // ends the search with whatever was found before it.
  if (static_data && *static_data != 0 && !record.members.empty()) {
    for (const MemberRecord& member : record.members) {
      if (member.name != "VERSION" || (member.flags & kMemberStatic) == 0) continue;
      const auto version = u64_at(*static_data, member.static_offset);
      if (!version) break;
      record.version = *version;
    }
  }
  return record;
}

std::optional<EnumRecord> TypeRecordReader::read_enum_record(std::uint64_t address) {
  const auto u64_at = [&](std::uint64_t base, u128 offset) -> std::optional<std::uint64_t> {
    const auto at = add(base, offset);
    return at ? read_u64(image_, *at) : std::nullopt;
  };
  const auto count = u64_at(address, kEnumValueCount);
  const auto names = u64_at(address, kEnumValueNames);
  const auto values = u64_at(address, kEnumValues);
  const auto name_at = add(address, kRecordName);
  auto name = name_at ? read_string_record(*name_at) : std::nullopt;
  const auto int_address = u64_at(address, kEnumIntType);
  // The header must be complete before any value is read, so a bad one uses none of the record
  // budget.
  if (!count || !names || !values || !name || !int_address) return std::nullopt;
  auto int_type = int_type_text(*int_address);
  const auto flags_at = add(address, kEnumFlags);
  const auto flags = flags_at ? read_u32(image_, *flags_at) : std::nullopt;
  if (!int_type || !flags) return std::nullopt;
  EnumRecord record;
  record.name = std::move(*name);
  record.int_type = std::move(*int_type);
  // The count is compared as signed: a count with the top bit set means none.
  const auto signed_count = static_cast<std::int64_t>(*count);
  // Signed on purpose: a count of 2^63 becomes negative, the loop makes no pass, and the enum is
  // kept without values.
  for (std::int64_t i = 0; i < signed_count; ++i) {
    // Each value costs 24 bytes: a 16-byte string record for its name and 8 bytes for its number,
    // which lie in two separate arrays.
    if (!charge(kStringRecordSize + 8)) return std::nullopt;
    const auto name_record = add(*names, u128(static_cast<std::uint64_t>(i)) * kStringRecordSize);
    auto value_name = name_record ? read_string_record(*name_record) : std::nullopt;
    const auto value = u64_at(*values, u128(static_cast<std::uint64_t>(i)) * 8);
    if (!value_name || !value) return std::nullopt;
    record.values.push_back({std::move(*value_name), *value});
  }
  // Either sign is enough, so an enum named Door_Flags counts as flags without the bit set.
  record.is_flags = (*flags & kEnumIsFlags) != 0 || record.name.ends_with("_Flags");
  return record;
}

}  // namespace tessaloom::game
