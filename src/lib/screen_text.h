// The system report's screen line, measured on the main window's monitor.
#pragma once

#include <optional>
#include <string>

#include "lib/app_handle.h"

namespace tessaloom {

// "screen: {width} × {height} at {percent}%", the percentage rounded half
// away from zero.
std::string screen_text(const MonitorInfo& monitor);

// The text for the window labelled "main", or none when there is no such
// window or no monitor can be told.
std::optional<std::string> main_screen_text(AppHandle& app);

}  // namespace tessaloom
