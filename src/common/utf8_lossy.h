// Text from bytes that may not be UTF-8: every ill-formed sequence becomes
// U+FFFD, one per maximal subpart, the way the Unicode standard recommends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaloom {

std::string utf8_lossy(std::span<const std::uint8_t> bytes);
std::string utf8_lossy(std::string_view bytes);

// The same replacement, as code points: "\xE2\x82" is one U+FFFD, "\xFF\xFE" two.
std::u32string decode_utf8_lossy(std::string_view bytes);

}  // namespace tessaloom
