// The screen line of the system report: the main window's monitor, measured
// by setup on the main thread before the report's thread starts.
#pragma once

#include <optional>
#include <string>

#include "lib/app_handle.h"

namespace tessaloom::sysinfo {

// "screen: {width} × {height} at {percent}%", the percentage the scale factor
// times 100 rounded half away from zero. GTK 3 reports whole-number scale
// factors, so on Linux it reads 100%, 200% and so on.
std::string screen_text(const MonitorInfo& monitor);

// The screen text of the window labelled "main", or none when there is no
// such window or its monitor can't be had (nothing is logged then).
std::optional<std::string> measure_screen(AppHandle& app);

}  // namespace tessaloom::sysinfo
