/*
 * Assembles a small 64-bit Windows executable in memory, filled with type records for a test to
 * find. Strings, records and tables are appended to the .rdata bytes, and each placement returns
 * its virtual address, which later records store as a pointer. The size of .text is fixed at
 * construction because it decides where .rdata starts. At the end `build` adds the headers and
 * lays out the sections as the given layout asks.
 */
#include "testing/game_exe.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tessaloom::testing {
namespace {

constexpr std::uint32_t kFileAlign = 0x200;
constexpr std::uint32_t kSectionAlign = 0x1000;
constexpr std::uint32_t kPeOffset = 0x80;
// The usual size of a 64-bit optional header with 16 data directories. The section table therefore
// starts at 0x80 + 0x18 + 0xF0 = 0x188.
constexpr std::uint16_t kOptionalHeaderSize = 0xF0;

// Rounds up to a multiple of `a`: 0x201 with 0x200 gives 0x400, while 0 and exact multiples stay
// as they are.
std::uint32_t align_up(std::uint64_t v, std::uint32_t a) {
  return static_cast<std::uint32_t>((v + a - 1) / a * a);
}

// Lowest byte first, growing `out` if needed: 0x5A4D with width 2 is stored as 4D 5A, the "MZ"
// mark.
void put_le(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t v, std::size_t width) {
  if (out.size() < at + width) out.resize(at + width);
  for (std::size_t i = 0; i < width; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// The value ends up in the struct's static block at `static_offset`, put there by `define_struct`.
ExeMember version_member(std::uint64_t version, std::uint64_t static_offset) {
  ExeMember m;
  m.name = "VERSION";
  m.flags = 1;
  m.static_value = version;
  m.static_offset = static_offset;
  return m;
}

GameExeBuilder::GameExeBuilder(std::uint32_t text_size) : text_size_(text_size) {}

// Depends only on the size of .text, so addresses already handed out stay right as .rdata grows. A
// size of 0 counts as 1 and still takes a whole section step; 0x1001 takes 0x2000.
std::uint64_t GameExeBuilder::rdata_address() const {
  return kImageBase + kTextRva + align_up(std::max<std::uint32_t>(text_size_, 1), kSectionAlign);
}

// Zero-filled and aligned to 8: after 13 bytes, the next block starts at 16. Growing may move the
// buffer, so keep addresses across calls, not pointers from `at`.
std::uint64_t GameExeBuilder::reserve(std::size_t n) {
  rdata_.resize(align_up(rdata_.size(), 8));
  const std::uint64_t address = rdata_address() + rdata_.size();
  rdata_.resize(rdata_.size() + n);
  return address;
}

// The cast only gives access to the non-const `at`; nothing is written.
std::uint64_t GameExeBuilder::read_u64(std::uint64_t address) const {
  const std::uint8_t* p = const_cast<GameExeBuilder*>(this)->at(address, 8);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Finds the byte behind a virtual address. The whole range of `n` bytes must lie within what has
// been placed in one section; the unused rest of .text doesn't count and throws.
std::uint8_t* GameExeBuilder::at(std::uint64_t address, std::size_t n) {
  const std::uint64_t text_start = kImageBase + kTextRva;
  if (address >= rdata_address() && address - rdata_address() + n <= rdata_.size()) {
    return rdata_.data() + (address - rdata_address());
  }
  if (address >= text_start && address - text_start + n <= text_.size()) {
    return text_.data() + (address - text_start);
  }
  throw std::out_of_range("GameExeBuilder: address outside the placed bytes");
}

void GameExeBuilder::write_u8(std::uint64_t a, std::uint8_t v) { *at(a, 1) = v; }
void GameExeBuilder::write_u16(std::uint64_t a, std::uint16_t v) {
  std::uint8_t* p = at(a, 2);
  for (int i = 0; i < 2; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void GameExeBuilder::write_u32(std::uint64_t a, std::uint32_t v) {
  std::uint8_t* p = at(a, 4);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void GameExeBuilder::write_u64(std::uint64_t a, std::uint64_t v) {
  std::uint8_t* p = at(a, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void GameExeBuilder::write_string_record(std::uint64_t a, std::uint64_t length, std::uint64_t text) {
  write_u64(a, length);
  write_u64(a + 8, text);
}

// No terminator is added, since string records carry their length.
std::uint64_t GameExeBuilder::put_bytes(std::span<const std::uint8_t> bytes) {
  const std::uint64_t address = reserve(bytes.size());
  if (!bytes.empty()) std::memcpy(at(address, bytes.size()), bytes.data(), bytes.size());
  return address;
}

std::uint64_t GameExeBuilder::put_text(std::string_view text) {
  return put_bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::uint64_t GameExeBuilder::put_in_text(std::string_view bytes) {
  text_.resize(align_up(text_.size(), 8));
  // .text can't grow past its fixed size, as .rdata's address follows from it. With size 16 and 9
  // bytes placed, alignment moves to 16 and one more byte throws.
  if (text_.size() + bytes.size() > text_size_) {
    throw std::length_error("GameExeBuilder: .text is full");
  }
  const std::uint64_t address = kImageBase + kTextRva + text_.size();
  text_.insert(text_.end(), bytes.begin(), bytes.end());
  return address;
}

// The text is placed before the record is written, so the write looks up its address after any
// move of the buffer. An empty text gets length 0 and a null pointer.
void GameExeBuilder::string_into(std::uint64_t record_address, std::string_view text) {
  write_string_record(record_address, text.size(), text.empty() ? 0 : put_text(text));
}

// The head shared by the type records: tag at 0, size at 8. Fields a caller doesn't write stay
// zero from `reserve`.
std::uint64_t GameExeBuilder::record(std::uint32_t tag, std::uint64_t size, std::size_t bytes) {
  const std::uint64_t address = reserve(bytes);
  write_u32(address, tag);
  write_u64(address + 8, size);
  return address;
}

std::uint64_t GameExeBuilder::int_type(std::uint64_t size, bool is_signed) {
  const std::uint64_t a = record(0, size);
  write_u8(a + 16, is_signed ? 1 : 0);
  return a;
}
std::uint64_t GameExeBuilder::float_type(std::uint64_t size) { return record(1, size); }
std::uint64_t GameExeBuilder::bool_type() { return record(2, 1); }
std::uint64_t GameExeBuilder::string_type() { return record(3, 16); }
std::uint64_t GameExeBuilder::proc_type() { return record(5, 8); }
std::uint64_t GameExeBuilder::any_type() { return record(10, 16); }
std::uint64_t GameExeBuilder::type_type() { return record(13, 8); }
std::uint64_t GameExeBuilder::plain_record(std::uint32_t tag, std::uint64_t size) {
  return record(tag, size);
}

std::uint64_t GameExeBuilder::pointer_to(std::uint64_t pointee, std::uint64_t size) {
  const std::uint64_t a = record(4, size);
  write_u64(a + 16, pointee);
  return a;
}

std::uint64_t GameExeBuilder::alias_of(std::uint64_t target) {
  const std::uint64_t a = record(18, 0);
  write_u64(a + 32, target);
  return a;
}

std::uint64_t GameExeBuilder::array_of(std::uint64_t element, std::uint16_t kind,
                                       std::uint64_t count, std::uint64_t size) {
  const std::uint64_t a = record(8, size);
  write_u64(a + 16, element);
  write_u16(a + 24, kind);
  write_u64(a + 32, count);
  return a;
}

// Names and numbers are two parallel tables, with 16 bytes per string record and 8 per number: the
// value at index 2 has its name at 32 and its number at 16.
std::uint64_t GameExeBuilder::enum_type(std::string_view name, std::uint64_t int_type,
                                        const std::vector<ExeEnumValue>& values,
                                        std::uint32_t flags, std::uint64_t size) {
  const std::uint64_t a = record(11, size);
  const std::uint64_t names = reserve(16 * values.size());
  const std::uint64_t numbers = reserve(8 * values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    string_into(names + 16 * i, values[i].name);
    write_u64(numbers + 8 * i, values[i].value);
  }
  string_into(a + 16, name);
  write_u64(a + 32, int_type);
  write_u64(a + 40, values.size());
  // With no values `reserve` still returns an address, where the next block may begin, so null is
  // stored instead.
  write_u64(a + 48, values.empty() ? 0 : names);
  write_u64(a + 64, values.empty() ? 0 : numbers);
  write_u32(a + 72, flags);
  return a;
}

// Gives a struct its address before its members are known. A struct that points to itself is
// declared, passed to `pointer_to`, then filled in by `define_struct`.
std::uint64_t GameExeBuilder::declare_struct() { return record(7, 0); }

void GameExeBuilder::define_struct(std::uint64_t a, const ExeStruct& spec) {
  write_u32(a, 7);
  write_u64(a + 8, spec.size);
  string_into(a + 16, spec.name);
  const std::uint64_t members = spec.members.empty() ? 0 : reserve(64 * spec.members.size());
  std::uint64_t static_bytes = 0;
  for (const ExeMember& m : spec.members) {
    // The block must reach past the furthest 8-byte value: offsets 0 and 24 need 32 bytes.
    if (m.static_value) static_bytes = std::max(static_bytes, m.static_offset + 8);
  }
  // An address given by the test wins, and then no member values are written to it below.
  const std::uint64_t statics =
      spec.static_data ? *spec.static_data : static_bytes ? reserve(static_bytes) : 0;
  for (std::size_t i = 0; i < spec.members.size(); ++i) {
    const ExeMember& m = spec.members[i];
    const std::uint64_t r = members + 64 * i;
    string_into(r, m.name);
    write_u64(r + 16, m.type);
    write_u64(r + 24, m.offset);
    write_u32(r + 32, m.flags);
    write_u64(r + 40, m.notes.size());
    if (!m.notes.empty()) {
      const std::uint64_t notes = reserve(16 * m.notes.size());
      for (std::size_t n = 0; n < m.notes.size(); ++n) string_into(notes + 16 * n, m.notes[n]);
      write_u64(r + 48, notes);
    }
    write_u64(r + 56, m.static_offset);
    if (m.static_value && !spec.static_data) write_u64(statics + m.static_offset, *m.static_value);
  }
  write_u64(a + 64, spec.members.size());
  write_u64(a + 72, members);
  write_u64(a + 136, statics);
}

std::uint64_t GameExeBuilder::struct_type(const ExeStruct& spec) {
  const std::uint64_t a = declare_struct();
  define_struct(a, spec);
  return a;
}

// Works on copies of the section bytes, so the builder can be added to and built again.
std::vector<std::uint8_t> GameExeBuilder::build(const ExeLayout& layout) const {
  // The scan looks 96 bytes ahead of each offset; trailing zeros let the last
  // record be seen.
  std::vector<std::uint8_t> rdata = rdata_;
  rdata.resize(align_up(rdata.size() + 96, 8));
  std::vector<std::uint8_t> text = text_;
  text.resize(text_size_);

  // This is the order of the section table and of the bytes in the file; addresses needn't follow
  // it.
  std::vector<ExeSection> sections = layout.sections_first;
  const std::uint32_t rdata_rva = static_cast<std::uint32_t>(rdata_address() - kImageBase);
  sections.push_back({".text", text, kTextRva, std::nullopt, std::nullopt});
  sections.push_back({layout.rdata_name, rdata, rdata_rva,
                      layout.rdata_virtual_size ? layout.rdata_virtual_size
                                                : std::optional<std::uint32_t>(rdata.size()),
                      layout.rdata_raw_offset});
  sections.insert(sections.end(), layout.sections_last.begin(), layout.sections_last.end());

  // Sections without an address of their own go after .rdata, even those listed first.
  std::uint32_t next_rva = align_up(rdata_rva + rdata.size(), kSectionAlign);
  const std::uint32_t table = kPeOffset + 0x18 + kOptionalHeaderSize;
  // With two sections the headers end at 0x188 + 80 = 0x1D8, so the first bytes go to 0x200; four
  // end at 0x228 and move them to 0x400.
  std::uint32_t next_raw = align_up(table + 40 * sections.size(), kFileAlign);

  std::vector<std::uint8_t> out(next_raw, 0);
  put_le(out, 0, 0x5A4D, 2);
  put_le(out, 0x3C, kPeOffset, 4);
  put_le(out, kPeOffset, 0x4550, 4);
  put_le(out, kPeOffset + 4, 0x8664, 2);  // x86-64
  put_le(out, kPeOffset + 6, sections.size(), 2);
  put_le(out, kPeOffset + 0x14, kOptionalHeaderSize, 2);
  put_le(out, kPeOffset + 0x16, 0x22, 2);  // executable, large addresses
  put_le(out, kPeOffset + 0x18, layout.optional_magic, 2);
  put_le(out, kPeOffset + 0x30, kImageBase, 8);

  for (std::size_t i = 0; i < sections.size(); ++i) {
    const ExeSection& s = sections[i];
    const std::uint32_t h = table + 40 * static_cast<std::uint32_t>(i);
    // Longer names are cut to 8 characters and shorter ones end in zeros.
    for (std::size_t k = 0; k < 8 && k < s.name.size(); ++k) {
      out[h + k] = static_cast<std::uint8_t>(s.name[k]);
    }
    const std::uint32_t raw = next_raw;
    out.resize(raw + align_up(s.bytes.size(), kFileAlign), 0);
    std::copy(s.bytes.begin(), s.bytes.end(), out.begin() + raw);
    next_raw = static_cast<std::uint32_t>(out.size());
    const std::uint32_t rva = s.rva ? *s.rva : next_rva;
    // The added 1 gives even an empty section an address range of its own; one of exactly 0x1000
    // bytes moves the next by 0x2000.
    if (!s.rva) next_rva = align_up(rva + s.bytes.size() + 1, kSectionAlign);
    put_le(out, h + 8, s.virtual_size ? *s.virtual_size : s.bytes.size(), 4);
    put_le(out, h + 12, rva, 4);
    put_le(out, h + 16, s.bytes.size(), 4);
    // An offset from the layout changes only the header; the bytes stay at `raw`.
    put_le(out, h + 20, s.raw_offset ? *s.raw_offset : raw, 4);
  }
  // Cut last, so the headers still describe the full file; a limit beyond the end changes nothing.
  if (layout.truncate_to && *layout.truncate_to < out.size()) out.resize(*layout.truncate_to);
  return out;
}

}  // namespace tessaloom::testing
