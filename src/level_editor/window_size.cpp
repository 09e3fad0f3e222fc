/*
 * Turns a monitor's work area, given in device pixels, into a window size and corner in logical
 * pixels. The monitors are asked for first, and the same answer must then go to both the size and
 * the position, because each picks its monitor from it again. Dividing by the scale comes before
 * the margins and bounds, which are logical.
 */
#include "level_editor/window_size.h"

#include <algorithm>
#include <cmath>

namespace tessaloom {
namespace {

constexpr double kDefaultWidth = 1400;
constexpr double kDefaultHeight = 1000;
constexpr double kDefaultMinWidth = 1060;
constexpr double kNarrowestMinWidth = 980;
// Room left for the window's frame and for whatever shares the screen.
constexpr double kMarginWidth = 16;
constexpr double kMarginHeight = 40;

const MonitorInfo* chosen(const EditorMonitors& monitors) {
  if (monitors.main) return &*monitors.main;
  if (monitors.primary) return &*monitors.primary;
  return nullptr;
}

// GTK's scales are whole numbers from 1; anything else is read as 1 rather
// than dividing by it.
double scale_of(const MonitorInfo& monitor) {
  return std::isfinite(monitor.scale) && monitor.scale > 0 ? monitor.scale : 1.0;
}

}  // namespace

EditorMonitors editor_monitors(AppHandle& app) {
  EditorMonitors monitors;
  // The call can fail, or succeed with no monitor, so both layers are tested before the double
  // dereference.
  if (auto main = app.current_monitor("main"); main && *main) {
    monitors.main = **main;
    return monitors;
  }
  if (auto primary = app.primary_monitor(); primary && *primary) monitors.primary = **primary;
  return monitors;
}

EditorWindowSize editor_window_size(const EditorMonitors& monitors) {
  const MonitorInfo* monitor = chosen(monitors);
  if (!monitor) return {kDefaultWidth, kDefaultHeight, kDefaultMinWidth};
  const double scale = scale_of(*monitor);
  const double w = monitor->work_area.width / scale - kMarginWidth;
  const double h = monitor->work_area.height / scale - kMarginHeight;
  // The minimum gives way on a narrow screen, but not below 980: a work area 1024 wide leaves w =
  // 1008, which becomes both width and minimum, while one 800 wide leaves 784 and still gets 980,
  // wider than the screen.
  const double min_width = std::min(kDefaultMinWidth, std::max(w, kNarrowestMinWidth));
  return {std::max(std::min(w, kDefaultWidth), min_width), std::max(std::min(h, kDefaultHeight), kEditorMinHeight),
          min_width};
}

std::optional<std::array<int, 2>> editor_window_position(const EditorMonitors& monitors,
                                                         const EditorWindowSize& size) {
  const MonitorInfo* monitor = chosen(monitors);
  if (!monitor) return std::nullopt;
  const double scale = scale_of(*monitor);
  const PixelRect& area = monitor->work_area;
  const double left = area.x / scale;
  const double top = area.y / scale;
  const double x = left + std::max(0.0, (area.width / scale - size.width) / 2);
  const double y = top + std::max(0.0, (area.height / scale - size.height) / 2);
  return std::array<int, 2>{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

}  // namespace tessaloom
