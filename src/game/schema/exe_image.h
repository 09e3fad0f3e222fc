// The parts of a 64-bit Windows program that the type table reader needs: its
// sections, and little-endian reads at the addresses the program would load
// them at. Nothing here trusts the file: every read is bounded by a section
// and by the file, and every sum is done without wrapping.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace tessaloom::game {

// Sums of addresses, sizes and offsets taken from the file are done in 128
// bits, where they cannot wrap.
__extension__ typedef unsigned __int128 u128;

struct ImageSection {
  std::string name;  // Latin-1, up to its last non-zero byte
  u128 va = 0;       // image base + virtual address, exactly
  std::uint64_t size = 0;
  std::uint64_t file_offset = 0;
};

struct ExeImage {
  std::span<const std::uint8_t> bytes;
  std::vector<ImageSection> sections;  // header order
};

// Reads the DOS, PE and optional headers and the section table. Fails with
// "gloamreach.exe isn't a 64-bit Windows program".
Result<ExeImage> read_exe_image(std::span<const std::uint8_t> bytes);

// The file bytes behind n bytes at address a, or none when the first section
// holding the whole range does not exist or its bytes lie outside the file.
std::optional<std::span<const std::uint8_t>> read_at(const ExeImage& image, std::uint64_t address,
                                                     std::uint64_t n);

std::optional<std::uint8_t> read_u8(const ExeImage& image, std::uint64_t address);
std::optional<std::uint16_t> read_u16(const ExeImage& image, std::uint64_t address);
std::optional<std::uint32_t> read_u32(const ExeImage& image, std::uint64_t address);
std::optional<std::uint64_t> read_u64(const ExeImage& image, std::uint64_t address);

// Whether n bytes at address a lie inside one section (file bytes not checked).
bool inside_one_section(const ExeImage& image, std::uint64_t address, u128 n);

// Little-endian integer from raw bytes; the caller has checked the length.
std::uint64_t load_le(const std::uint8_t* p, std::size_t width);

}  // namespace tessaloom::game
