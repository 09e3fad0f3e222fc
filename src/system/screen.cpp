/*
 * Turns the main window's monitor into the report's screen line, or into nothing when there is
 * none.
 */
#include "system/screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaloom::sysinfo {

std::string screen_text(const MonitorInfo& monitor) {
  return fmt::format("screen: {} \u00d7 {} at {}%", monitor.width, monitor.height, std::llround(monitor.scale * 100));
}

std::optional<std::string> measure_screen(AppHandle& app) {
  const auto labels = app.window_labels();
  if (std::find(labels.begin(), labels.end(), "main") == labels.end()) return std::nullopt;
  auto monitor = app.current_monitor("main");
  // Two checks: the query itself can fail, or succeed without a monitor.
  if (!monitor || !*monitor) return std::nullopt;
  return screen_text(**monitor);
}

}  // namespace tessaloom::sysinfo
