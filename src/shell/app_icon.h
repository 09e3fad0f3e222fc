// The app's own icon on every window: the packaging images, compiled into
// the program, become GTK's default icon list, so each window carries them
// (_NET_WM_ICON) for the desktop's task switcher and title bars.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom {

namespace embedded {
// icons/32x32.png, icons/128x128.png and icons/128x128@2x.png (256 by 256).
extern const std::string_view icon_32_png;
extern const std::string_view icon_128_png;
extern const std::string_view icon_256_png;
}  // namespace embedded

namespace shell {

// The embedded images, smallest first.
std::vector<std::string_view> app_icon_images();

// Decodes `images` and makes them the default icon of every window, those
// open now and those to come. When any of them can't be decoded no icon is
// set, and the answer is the warning to log, with the decoder's reason.
std::optional<std::string> set_default_window_icon(const std::vector<std::string_view>& images);

}  // namespace shell
}  // namespace tessaloom
