// The game's level package ("Simple_Package"): a 64-byte header, the entries'
// data back to back, and a table of contents at the end naming each entry.
// Reader and writer share these offsets, so they live in one place. Every
// number is little-endian and nothing is aligned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tessaloom::game {

inline constexpr std::size_t kPackageHeaderSize = 64;
inline constexpr std::string_view kPackageTag = "simp";
// u64: absolute file offset of the table of contents. The other header bytes
// are opaque and travel unchanged from the caller's header into a new file.
inline constexpr std::size_t kTocOffsetAt = 16;

inline constexpr std::string_view kTocTag = "toc!";
inline constexpr std::size_t kTocCountAt = 8;        // u64 entry count
inline constexpr std::size_t kTocMinimumSize = 16;   // tag, a u32 word, the count
inline constexpr std::size_t kTocHeadSize = 64;      // records begin here
// A record: u32 name length, the name, one skipped byte, u64 size, u64 offset.
inline constexpr std::size_t kTocRecordFixedSize = 21;

// All writes of a new package pass through one buffer of this size.
inline constexpr std::size_t kPackageWriteBufferSize = 1 << 20;

using PackageHeader = std::array<std::uint8_t, kPackageHeaderSize>;

}  // namespace tessaloom::game
