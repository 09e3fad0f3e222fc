/*
 * Formats a monitor's size and scale as one line, after finding that monitor through the main
 * window.
 */
#include "lib/screen_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaloom {

std::string screen_text(const MonitorInfo& monitor) {
  // Rounded rather than cut off: 1.15 * 100.0 comes out just under 115 and would otherwise print
  // as 114.
  const auto percent = static_cast<long long>(std::round(monitor.scale * 100.0));
  return fmt::format("screen: {} \u00d7 {} at {}%", monitor.width, monitor.height, percent);
}

std::optional<std::string> main_screen_text(AppHandle& app) {
  const auto labels = app.window_labels();
  if (std::find(labels.begin(), labels.end(), "main") == labels.end()) return std::nullopt;
  auto monitor = app.current_monitor("main");
  // The lookup can fail, or succeed without a monitor; both give no text.
  if (!monitor || !*monitor) return std::nullopt;
  return screen_text(**monitor);
}

}  // namespace tessaloom
