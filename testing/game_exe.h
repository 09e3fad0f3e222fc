// Synthetic gloamreach.exe files: a 64-bit Windows program with a .text and an
// .rdata section whose type records are laid out as the game's type table
// reader expects them. Tests and the synthetic game use it; every record's
// address is returned, so a test can point members, pointers and arrays at
// each other, patch single fields, or place texts in another section.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom::testing {

struct ExeMember {
  std::string name;  // raw bytes; need not be UTF-8
  std::uint64_t type = 0;  // address of the member's type record
  std::uint64_t offset = 0;
  std::uint32_t flags = 0;  // bit 0: static member
  std::vector<std::string> notes = {};
  // For a static member: its value, stored in the struct's static data at
  // `static_offset`.
  std::optional<std::uint64_t> static_value = {};
  std::uint64_t static_offset = 0;
};

struct ExeStruct {
  std::string name;
  std::uint64_t size = 0;
  std::vector<ExeMember> members = {};
  // The static data's address; by default a block holding the static values
  // when any member has one, else 0.
  std::optional<std::uint64_t> static_data = {};
};

// A static "VERSION" member holding `version`, as the game marks the current
// version of a type whose stored form changed.
ExeMember version_member(std::uint64_t version, std::uint64_t static_offset = 0);

struct ExeEnumValue {
  std::string name;
  std::uint64_t value = 0;
};

struct ExeSection {
  std::string name;  // up to 8 bytes
  std::vector<std::uint8_t> bytes = {};
  std::optional<std::uint32_t> rva = {};           // default: after the sections before it
  std::optional<std::uint32_t> virtual_size = {};  // default: the bytes' size
  std::optional<std::uint32_t> raw_offset = {};    // default: where the bytes are written
};

struct ExeLayout {
  std::uint16_t optional_magic = 0x20B;
  std::string rdata_name = ".rdata";
  std::optional<std::uint32_t> rdata_virtual_size = {};  // default: the data's size
  std::optional<std::uint32_t> rdata_raw_offset = {};    // default: where it is written
  // Further sections, in the section table before .text or after .rdata.
  std::vector<ExeSection> sections_first = {};
  std::vector<ExeSection> sections_last = {};
  std::optional<std::size_t> truncate_to = {};  // cut the finished file
};

class GameExeBuilder {
 public:
  static constexpr std::uint64_t kImageBase = 0x140000000;
  static constexpr std::uint32_t kTextRva = 0x1000;

  // `text_size` bytes of .text (zeros unless placed with put_in_text).
  explicit GameExeBuilder(std::uint32_t text_size = 0x1000);

  std::uint64_t int_type(std::uint64_t size, bool is_signed);
  std::uint64_t float_type(std::uint64_t size);
  std::uint64_t bool_type();
  std::uint64_t string_type();
  std::uint64_t proc_type();
  std::uint64_t any_type();
  std::uint64_t type_type();
  // A record with only the tag and size: unknown tags, or a kind with no fields.
  std::uint64_t plain_record(std::uint32_t tag, std::uint64_t size);
  std::uint64_t pointer_to(std::uint64_t pointee, std::uint64_t size = 8);
  std::uint64_t alias_of(std::uint64_t target);
  std::uint64_t array_of(std::uint64_t element, std::uint16_t kind, std::uint64_t count,
                         std::uint64_t size);
  std::uint64_t enum_type(std::string_view name, std::uint64_t int_type,
                          const std::vector<ExeEnumValue>& values, std::uint32_t flags = 0,
                          std::uint64_t size = 4);
  std::uint64_t struct_type(const ExeStruct& spec);
  // A struct record to be filled in later, for types that refer to themselves.
  std::uint64_t declare_struct();
  void define_struct(std::uint64_t address, const ExeStruct& spec);

  // Raw placement, for records the typed calls can't make. Each returns the
  // address of the first byte, 8-byte aligned.
  std::uint64_t put_bytes(std::span<const std::uint8_t> bytes);
  std::uint64_t put_text(std::string_view text);  // text bytes in .rdata
  std::uint64_t put_in_text(std::string_view bytes);  // bytes in .text
  std::uint64_t reserve(std::size_t n);
  void write_u8(std::uint64_t address, std::uint8_t v);
  void write_u16(std::uint64_t address, std::uint16_t v);
  void write_u32(std::uint64_t address, std::uint32_t v);
  void write_u64(std::uint64_t address, std::uint64_t v);
  std::uint64_t read_u64(std::uint64_t address) const;
  // A string record (u64 length, u64 text address) at `address`.
  void write_string_record(std::uint64_t address, std::uint64_t length, std::uint64_t text);

  std::uint64_t rdata_address() const;
  std::size_t rdata_size() const { return rdata_.size(); }

  std::vector<std::uint8_t> build(const ExeLayout& layout = {}) const;

 private:
  std::uint64_t record(std::uint32_t tag, std::uint64_t size, std::size_t bytes = kRecordBytes);
  std::uint8_t* at(std::uint64_t address, std::size_t n);
  void string_into(std::uint64_t record_address, std::string_view text);

  static constexpr std::size_t kRecordBytes = 144;

  std::uint32_t text_size_;
  std::vector<std::uint8_t> text_;
  std::vector<std::uint8_t> rdata_;
};

}  // namespace tessaloom::testing
