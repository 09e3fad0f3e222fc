// The type records of the game's executable as the reader sees them: the
// layouts it reads, field by field, and the records it builds from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/schema/exe_image.h"

namespace tessaloom::game {

// Tags at +0 of every type record.
inline constexpr std::uint32_t kTagInt = 0;
inline constexpr std::uint32_t kTagFloat = 1;
inline constexpr std::uint32_t kTagBool = 2;
inline constexpr std::uint32_t kTagString = 3;
inline constexpr std::uint32_t kTagPointer = 4;
inline constexpr std::uint32_t kTagProc = 5;
inline constexpr std::uint32_t kTagStruct = 7;
inline constexpr std::uint32_t kTagArray = 8;
inline constexpr std::uint32_t kTagAny = 10;
inline constexpr std::uint32_t kTagEnum = 11;
inline constexpr std::uint32_t kTagType = 13;
inline constexpr std::uint32_t kTagAlias = 18;

// Offsets inside a type record.
inline constexpr std::uint64_t kRecordSize = 8;          // u64 size in bytes
inline constexpr std::uint64_t kRecordName = 16;         // string record (struct, enum)
inline constexpr std::uint64_t kIntSigned = 16;          // u8
inline constexpr std::uint64_t kPointerTo = 16;          // u64 address
inline constexpr std::uint64_t kStructMemberCount = 64;  // u64
inline constexpr std::uint64_t kStructMembers = 72;      // u64 address
inline constexpr std::uint64_t kStructStaticData = 136;  // u64 address
inline constexpr std::uint64_t kArrayOf = 16;            // u64 address
inline constexpr std::uint64_t kArrayKind = 24;          // u16
inline constexpr std::uint64_t kArrayCount = 32;         // u64
inline constexpr std::uint64_t kEnumIntType = 32;        // u64 address
inline constexpr std::uint64_t kEnumValueCount = 40;     // u64
inline constexpr std::uint64_t kEnumValueNames = 48;     // u64 address
inline constexpr std::uint64_t kEnumValues = 64;         // u64 address
inline constexpr std::uint64_t kEnumFlags = 72;          // u32
inline constexpr std::uint64_t kAliasOf = 32;            // u64 address

// Member records, 64 bytes each.
inline constexpr std::uint64_t kMemberRecordSize = 64;
inline constexpr std::uint64_t kMemberName = 0;
inline constexpr std::uint64_t kMemberType = 16;
inline constexpr std::uint64_t kMemberOffset = 24;
inline constexpr std::uint64_t kMemberFlags = 32;
inline constexpr std::uint64_t kMemberNoteCount = 40;
inline constexpr std::uint64_t kMemberNotes = 48;
inline constexpr std::uint64_t kMemberStaticOffset = 56;

inline constexpr std::uint64_t kStringRecordSize = 16;
inline constexpr std::uint64_t kMaxStringLength = 4096;
inline constexpr std::uint64_t kMaxAliasLinks = 32;
inline constexpr std::uint32_t kMemberStatic = 0x1;
inline constexpr std::uint32_t kEnumIsFlags = 0x4;

struct MemberRecord {
  std::string name;
  std::vector<std::string> notes;
  std::uint64_t type_address = 0;
  std::uint64_t offset = 0;
  std::uint32_t flags = 0;
  std::uint64_t static_offset = 0;
};

struct StructRecord {
  std::optional<std::uint64_t> version;
  std::string name;
  std::vector<MemberRecord> members;
  std::uint64_t size = 0;
};

struct EnumValue {
  std::string name;
  std::uint64_t value = 0;
};

struct EnumRecord {
  std::string name;
  std::string int_type;
  std::vector<EnumValue> values;
  bool is_flags = false;
};

// Tag and size of a record, as struct variants compare their members' types.
struct TypeShape {
  std::uint32_t tag = 0;
  std::uint64_t size = 0;
  bool operator==(const TypeShape&) const = default;
};

// Reads type records of one executable, keeping each record read at an
// address so that the many members naming one type read it once.
class TypeRecordReader {
 public:
  explicit TypeRecordReader(const ExeImage& image)
      : image_(image), record_budget_(image.bytes.size()) {}

  const ExeImage& image() const { return image_; }

  std::optional<std::string> read_string_record(std::uint64_t address);
  std::optional<std::uint64_t> resolve_alias(std::uint64_t address);
  std::optional<std::string> int_type_text(std::uint64_t address);
  // A cached record; null when the record at that address can't be read.
  const StructRecord* struct_record(std::uint64_t address);
  const EnumRecord* enum_record(std::uint64_t address);
  // Tag and size after aliases; none when unreadable.
  std::optional<TypeShape> type_shape(std::uint64_t address);

 private:
  std::optional<StructRecord> read_struct_record(std::uint64_t address);
  std::optional<EnumRecord> read_enum_record(std::uint64_t address);

  const ExeImage& image_;
  std::unordered_map<std::uint64_t, std::optional<StructRecord>> structs_;
  std::unordered_map<std::uint64_t, std::optional<EnumRecord>> enums_;
  std::unordered_map<std::uint64_t, std::optional<TypeShape>> shapes_;
  // Decoded text in all records of one read. Each text is at most 4 KiB, but
  // many records may point at the same long texts; past this budget string
  // reads fail, so a crafted file can't make the reader hold gigabytes.
  std::uint64_t text_budget_ = 256ull << 20;
  // File bytes of the member, note and enum value records kept so far. Many
  // struct or enum records may point at one member or value array, and each
  // is read and kept on its own; charging every record kept against the file's
  // size means a read never keeps more records than the file could hold
  // unshared, so memory grows with the file and not with records x array.
  std::uint64_t record_budget_;
  bool charge(std::uint64_t file_bytes);
};

}  // namespace tessaloom::game
