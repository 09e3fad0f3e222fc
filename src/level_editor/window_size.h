// How big a new editor window is and where it goes: sized to the screen the
// main window is on, within fixed bounds, and centred on that screen's free
// part.
#pragma once

#include <array>
#include <optional>

#include "lib/app_handle.h"

namespace tessaloom {

// Logical pixels. The minimum height is always kEditorMinHeight.
struct EditorWindowSize {
  double width = 0;
  double height = 0;
  double min_width = 0;
  bool operator==(const EditorWindowSize&) const = default;
};

inline constexpr double kEditorMinHeight = 560;

// What an editor is sized for: the main window's monitor, else the primary.
struct EditorMonitors {
  std::optional<MonitorInfo> main;
  std::optional<MonitorInfo> primary;
};

// Asks the shell; a failed or empty answer is none. The primary monitor is
// asked only when the main window's is unknown.
EditorMonitors editor_monitors(AppHandle& app);

// 1400 x 1000 with a minimum width of 1060 without any monitor; otherwise
// fitted to the chosen monitor's work area less a margin.
EditorWindowSize editor_window_size(const EditorMonitors& monitors);

// The top-left corner, in logical pixels, that centres a window of `size` on
// the work area of the monitor the size came from (kept inside the work area
// when the window is larger); none without a monitor.
std::optional<std::array<int, 2>> editor_window_position(const EditorMonitors& monitors,
                                                         const EditorWindowSize& size);

}  // namespace tessaloom
