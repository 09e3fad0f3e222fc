// The fixed values of screenshots: what is looked at, how big a picture is
// kept, and the answers that the page recognises.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessaloom::screenshot {

inline constexpr std::string_view kScreenshotTarget = "tessaloom_lib::screenshot";

// A request body or a picked file of more bytes is refused unread.
inline constexpr std::size_t kLargestInput = 64u * 1024 * 1024;
// A picture whose decoded pixels would need more fails before any decodes.
inline constexpr std::size_t kDecodeBudget = 512u * 1024 * 1024;
// A larger picture is fitted into this square; a smaller one keeps its size.
inline constexpr int kFitBox = 640;
// Tried in this order until one result is small enough.
inline constexpr std::array<int, 3> kQualities = {80, 65, 50};
// The largest AVIF a level keeps.
inline constexpr std::size_t kLargestAvif = 524288;

inline constexpr std::string_view kUnreadable = "screenshot_unreadable";
inline constexpr std::string_view kTooBig = "the screenshot is too big even at a low quality";

}  // namespace tessaloom::screenshot
