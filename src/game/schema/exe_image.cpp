/*
 * Turns the bytes of a Windows program into a list of sections and answers little-endian reads at
 * load addresses. read_exe_image steps from the DOS header to the PE signature, the optional
 * header and the section table, and gives the same error text at whichever check fails first. The
 * image keeps a view of the caller's bytes, not a copy, so those bytes must outlive it. read_at
 * turns an address into file bytes; the fixed-width readers go through it and pass its empty
 * result on.
 */
#include "game/schema/exe_image.h"

#include <algorithm>

namespace tessaloom::game {
namespace {

constexpr const char* kNotWindows64 = "gloamreach.exe isn't a 64-bit Windows program";
constexpr std::uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t kPeSignature = 0x4550;     // "PE\0\0"
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kSectionHeaderSize = 40;

// File-offset reads for the headers, which are not mapped through sections.
std::optional<std::uint64_t> file_le(std::span<const std::uint8_t> bytes, u128 offset,
                                     std::size_t width) {
  if (offset + width > bytes.size()) return std::nullopt;
  return load_le(bytes.data() + static_cast<std::size_t>(offset), width);
}

bool has_bytes_up_to(std::span<const std::uint8_t> bytes, u128 end) { return end <= bytes.size(); }

}  // namespace

std::uint64_t load_le(const std::uint8_t* p, std::size_t width) {
  std::uint64_t v = 0;
  for (std::size_t i = width; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

Result<ExeImage> read_exe_image(std::span<const std::uint8_t> bytes) {
  const auto fail = [] { return Error{kNotWindows64}; };
  // Two bytes must exist before the magic is loaded, and 64 before the next line loads the four
  // bytes at 0x3C, which end at 0x40.
  if (bytes.size() < 2 || load_le(bytes.data(), 2) != kDosMagic || bytes.size() < 64) return fail();
  const u128 e = load_le(bytes.data() + 0x3C, 4);
  const auto signature = file_le(bytes, e, 4);
  if (!signature || *signature != kPeSignature) return fail();
  if (!has_bytes_up_to(bytes, e + 8) || !has_bytes_up_to(bytes, e + 0x16) ||
      !has_bytes_up_to(bytes, e + 0x1A)) {
    return fail();
  }
  // Dereferencing without a test is sound because the bound was checked first: this field ends at
  // e + 0x1A, and the image base read below ends at e + 0x38.
  if (*file_le(bytes, e + 0x18, 2) != kPe32PlusMagic) return fail();
  if (!has_bytes_up_to(bytes, e + 0x38)) return fail();
  const std::uint64_t section_count = *file_le(bytes, e + 6, 2);
  const std::uint64_t optional_size = *file_le(bytes, e + 0x14, 2);
  const std::uint64_t image_base = *file_le(bytes, e + 0x30, 8);

  ExeImage image{bytes, {}};
  image.sections.reserve(section_count);  // at most 65,535
  // The table follows the optional header, whose length the file states itself: with e = 0x80 and
  // a length of 0xF0 it starts at 0x188.
  const u128 table = e + 0x18 + optional_size;
  for (std::uint64_t i = 0; i < section_count; ++i) {
    const u128 header = table + i * kSectionHeaderSize;
    if (!has_bytes_up_to(bytes, header + 8)) return fail();
    ImageSection section;
    const std::uint8_t* name = bytes.data() + static_cast<std::size_t>(header);
    // Zeros are dropped from the end only, so a zero between two other bytes stays part of the
    // name.
    std::size_t name_length = 8;
    while (name_length > 0 && name[name_length - 1] == 0) --name_length;
    for (std::size_t k = 0; k < name_length; ++k) {
      // Latin-1: each byte is the code point of the same number.
      const char32_t c = name[k];
      if (c < 0x80) {
        section.name.push_back(static_cast<char>(c));
      } else {
        // From 0x80 up a byte becomes two bytes of UTF-8: 0xE9 gives 0xC3 0xA9.
        section.name.push_back(static_cast<char>(0xC0 | (c >> 6)));
        section.name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    std::uint64_t fields[4];
    for (std::size_t f = 0; f < 4; ++f) {
      const auto v = file_le(bytes, header + 8 + 4 * f, 4);
      if (!v) return fail();
      fields[f] = *v;
    }
    const auto [virtual_size, virtual_address, raw_size, raw_offset] = fields;
    section.va = u128{image_base} + virtual_address;
    // Limits the section to addresses backed by raw data: a virtual size of 0x1800 over 0x1000 raw
    // bytes leaves 0x1000 readable.
    section.size = virtual_size == 0 ? raw_size : std::min(virtual_size, raw_size);
    section.file_offset = raw_offset;
    image.sections.push_back(std::move(section));
  }
  return image;
}

std::optional<std::span<const std::uint8_t>> read_at(const ExeImage& image, std::uint64_t address,
                                                     std::uint64_t n) {
  const u128 a = address;
  for (const ImageSection& s : image.sections) {
    if (s.va <= a && a + n <= s.va + s.size) {
      const u128 start = a - s.va + s.file_offset;
      // The first section that holds the range decides. If its bytes end past the file the read
      // fails, even if a later section overlaps the same addresses.
      if (start + n > image.bytes.size()) return std::nullopt;
      return image.bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
    }
  }
  return std::nullopt;
}

bool inside_one_section(const ExeImage& image, std::uint64_t address, u128 n) {
  const u128 a = address;
  return std::any_of(image.sections.begin(), image.sections.end(),
                     [&](const ImageSection& s) { return s.va <= a && a + n <= s.va + s.size; });
}

namespace {
template <class T>
std::optional<T> read_int(const ExeImage& image, std::uint64_t address) {
  const auto span = read_at(image, address, sizeof(T));
  if (!span) return std::nullopt;
  return static_cast<T>(load_le(span->data(), sizeof(T)));
}
}  // namespace

std::optional<std::uint8_t> read_u8(const ExeImage& image, std::uint64_t address) {
  return read_int<std::uint8_t>(image, address);
}
std::optional<std::uint16_t> read_u16(const ExeImage& image, std::uint64_t address) {
  return read_int<std::uint16_t>(image, address);
}
std::optional<std::uint32_t> read_u32(const ExeImage& image, std::uint64_t address) {
  return read_int<std::uint32_t>(image, address);
}
std::optional<std::uint64_t> read_u64(const ExeImage& image, std::uint64_t address) {
  return read_int<std::uint64_t>(image, address);
}

}  // namespace tessaloom::game
