// Monitors as the back end sees them: sizes, places and work areas in device
// pixels, which GTK gives in its own logical pixels times a whole-number scale.
#pragma once

#include <gtk/gtk.h>

#include "lib/app_handle.h"

namespace tessaloom::shell {

MonitorInfo monitor_info(GdkMonitor* monitor);

// The display's primary monitor, its first one when it names none; null
// when it has no monitors.
GdkMonitor* primary_monitor_of(GdkDisplay* display);

// The monitor the window is on; before the window is realised, the primary.
GdkMonitor* monitor_of_window(GtkWidget* window);

}  // namespace tessaloom::shell
