// Finding the struct and enum records in the read-only data section: a single
// pass at 8-byte steps that looks for a tag, a plausible size and name length,
// and a readable identifier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/schema/exe_image.h"

namespace tessaloom::game {

struct TypeCandidate {
  std::string name;
  std::vector<std::uint64_t> addresses;  // ascending
};

inline constexpr std::uint64_t kScanStep = 8;
inline constexpr std::uint64_t kScanRecordBytes = 96;
inline constexpr std::uint64_t kMaxScanNameLength = 63;
inline constexpr std::uint64_t kMaxScanTypeSize = 0xFFFFFF;
inline constexpr std::uint64_t kMaxScanMemberCount = 19'999;

// ASCII letter or '_' first, then letters, digits and '_'.
bool is_identifier(std::string_view text);

// Records of the tag (struct or enum) in the section, grouped by name in the
// order names are first seen.
std::vector<TypeCandidate> scan_type_records(const ExeImage& image, const ImageSection& section,
                                             std::uint32_t tag);

}  // namespace tessaloom::game
