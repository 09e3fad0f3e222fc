// The one screenshot form a level keeps: a small AVIF as a base64 data URL.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessaloom::levels {

inline constexpr std::string_view kScreenshotPrefix = "data:image/avif;base64,";
inline constexpr std::size_t kMaxScreenshotBytes = 524288;
// The Base64 length of kMaxScreenshotBytes.
inline constexpr std::size_t kMaxScreenshotPayload = (kMaxScreenshotBytes + 2) / 3 * 4;

// True for "data:image/avif;base64," followed by canonical standard Base64
// (padded, spare bits zero) of 8 to 524288 bytes that carry an ISO-BMFF
// "ftyp" box branded "avif" or "avis".
bool is_screenshot_data_url(std::string_view text);

}  // namespace tessaloom::levels
