// Text from bytes that may not be UTF-8: every ill-formed sequence becomes
// U+FFFD, one per maximal subpart, the way the Unicode standard recommends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tessaloom {

std::string utf8_lossy(std::span<const std::uint8_t> bytes);
std::string utf8_lossy(std::string_view bytes);

// The same replacement, as code points: "\xE2\x82" is one U+FFFD, "\xFF\xFE" two.
std::u32string decode_utf8_lossy(std::string_view bytes);

// A name or a path as text for digests, sorting and messages: its bytes
// ("/" separated) with every ill-formed UTF-8 sequence turned into U+FFFD.
// A folder named in Latin-1 is as real as any other.
std::string path_text(const std::filesystem::path& path);

}  // namespace tessaloom
