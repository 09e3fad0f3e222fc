/*
 * Multiplies GDK's logical monitor geometry by the monitor's scale factor, and finds the monitor
 * to measure, falling back from the window's own to the display's. Either look-up may give null,
 * so a caller tests for that before it asks for the measures.
 */
#include "shell/monitors.h"

#include <algorithm>

namespace tessaloom::shell {
namespace {

// Zero or less gives 0, since a negative length cast to unsigned would turn into a huge one. A
// length of 800 at scale 2 gives 1600.
std::uint32_t device_length(int logical, int scale) {
  return logical > 0 ? static_cast<std::uint32_t>(logical) * static_cast<std::uint32_t>(scale) : 0;
}

}  // namespace

MonitorInfo monitor_info(GdkMonitor* monitor) {
  GdkRectangle geometry;
  GdkRectangle work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // Held to at least 1, as a factor of 0 would turn every size and place into 0.
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  MonitorInfo info;
  info.width = device_length(geometry.width, scale);
  info.height = device_length(geometry.height, scale);
  info.scale = static_cast<double>(scale);
  info.x = geometry.x * scale;
  info.y = geometry.y * scale;
  info.work_area = PixelRect{work.x * scale, work.y * scale, device_length(work.width, scale),
                             device_length(work.height, scale)};
  return info;
}

GdkMonitor* primary_monitor_of(GdkDisplay* display) {
  if (!display) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  return monitor;
}

GdkMonitor* monitor_of_window(GtkWidget* window) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
  return monitor ? monitor : primary_monitor_of(display);
}

}  // namespace tessaloom::shell
