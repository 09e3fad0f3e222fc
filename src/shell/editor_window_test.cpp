// An editor window as GTK and WebKit build it under a virtual display: its
// title, size, minimum size, place on the work area and background, read
// back from the widgets themselves.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "level_editor/open_editor.h"
#include "shell/gtk_shell.h"
#include "shell/page_test_kit.h"

namespace tessaloom {
namespace {

constexpr const char* kTitle = "Quarry - Tessaloom";
const Rgb kBackground{18, 52, 86};

// What setup and the two timer callbacks hand on to each other and to the test body. One count of
// waits is enough because the second poll starts only after the first has ended.
struct Seen {
  AppHandle* app = nullptr;
  EditorMonitors monitors;
  WindowSpec spec;
  std::string made;
  GtkWindow* window = nullptr;
  int waits = 0;
  bool finished = false;
};
// Points at the test's local Seen, since the timers are added without user data; it has to be set
// before the loop runs.
Seen* seen = nullptr;

Status open_editor(AppHandle& app) {
  seen->app = &app;
  seen->monitors = editor_monitors(app);
  seen->spec = editor_window_spec("level-editor-1", "editor/0190d7a4-0000-7000-8000-00000000000a", kTitle,
                                  seen->monitors, kBackground, std::string("dark"));
  // A failure is kept as text instead of being returned, so the loop still starts and the test can
  // compare the text with the empty string afterwards.
  if (auto made = app.create_window(seen->spec); !made) seen->made = made.error().text;
  return {};
}

// The minimum holds: GTK keeps a smaller request to the hints. The resize
// lands a few main-loop turns later, later still on a busy machine.
gboolean check_minimum(gpointer) {
  int width = 0, height = 0;
  gtk_window_get_size(seen->window, &width, &height);
  // An unchanged size means the resize hasn't landed yet. At 25 ms a turn, 400 turns give it about
  // 10 seconds; after that the checks below run on the old size and fail.
  if (width == 1400 && height == 1000 && ++seen->waits < 400) return G_SOURCE_CONTINUE;
  EXPECT_EQ(width, seen->spec.min_width);
  EXPECT_EQ(height, seen->spec.min_height);
  seen->finished = true;
  seen->app->exit(0);
  return G_SOURCE_REMOVE;
}

void inspect(GtkWindow* window) {
  int width = 0, height = 0;
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(width, 1400);
  EXPECT_EQ(height, 1000);
  gtk_window_get_size(window, &width, &height);
  EXPECT_EQ(width, 1400);
  EXPECT_EQ(height, 1000);

  // Centred on the work area of the main window's monitor, as GTK reports it.
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  // The work area is read afresh from GDK, so the expected place follows whatever display the test
  // runs on. With a work area of 1920 by 1080 at 0,0 the window belongs at x = (1920 - 1400) / 2 =
  // 260 and y = (1080 - 1000) / 2 = 40.
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(window)));
  ASSERT_NE(monitor, nullptr);
  GdkRectangle work;
  gdk_monitor_get_workarea(monitor, &work);
  int x = 0, y = 0;
  gtk_window_get_position(window, &x, &y);
  EXPECT_EQ(x, work.x + (work.width - 1400) / 2);
  EXPECT_EQ(y, work.y + (work.height - 1000) / 2);
  ASSERT_TRUE(seen->monitors.main);
  EXPECT_EQ(seen->monitors.main->work_area.width, static_cast<std::uint32_t>(work.width));
  EXPECT_EQ(seen->monitors.main->work_area.height, static_cast<std::uint32_t>(work.height));

  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  GdkRGBA view_color;
  webkit_web_view_get_background_color(view, &view_color);
  GdkRGBA* window_color = nullptr;
  // The style context hands back an allocated copy of the colour, which is why it is freed at the
  // end.
  gtk_style_context_get(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STATE_FLAG_NORMAL, "background-color",
                        &window_color, nullptr);
  ASSERT_NE(window_color, nullptr);
  for (const GdkRGBA* color : std::vector<const GdkRGBA*>{&view_color, window_color}) {
    // GDK's channels run from 0 to 1, so 18 comes back as about 0.0706; times 255 and rounded it
    // is 18 again, whatever the floating-point error.
    EXPECT_EQ(std::lround(color->red * 255), kBackground[0]);
    EXPECT_EQ(std::lround(color->green * 255), kBackground[1]);
    EXPECT_EQ(std::lround(color->blue * 255), kBackground[2]);
    EXPECT_EQ(color->alpha, 1.0);
  }
  gdk_rgba_free(window_color);
}

gboolean check_editor(gpointer) {
  GtkWindow* window = testing::window_titled(kTitle);
  if (!window || !gtk_widget_get_mapped(GTK_WIDGET(window))) {
    // 200 turns of 50 ms, about 10 seconds, for the window to be created and mapped; its size and
    // position are read only after that.
    if (++seen->waits < 200) return G_SOURCE_CONTINUE;
    ADD_FAILURE() << "the editor window never showed";
    seen->app->exit(1);
    return G_SOURCE_REMOVE;
  }
  seen->window = window;
  inspect(window);
  gtk_window_resize(window, 400, 300);
  // The first poll may have used up part of the count, and the second needs all of its own.
  seen->waits = 0;
  g_timeout_add(25, check_minimum, nullptr);
  return G_SOURCE_REMOVE;
}

TEST(EditorWindow, OpensTitledSizedPlacedAndPaintedAsAsked) {
  const testing::OnePage page("tessaloom-editor-window", "<!doctype html><html><body></body></html>");
  Seen s;
  seen = &s;

  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_setup(open_editor);
  ASSERT_TRUE(shell->build(generate_context(page.assets())));
  // The timer can't fire before the loop turns, and run_loop() runs setup first, so seen->app is
  // set by the time check_editor needs it.
  g_timeout_add(50, check_editor, nullptr);
  EXPECT_EQ(shell->run_loop(), 0);
  EXPECT_EQ(s.made, "");
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.spec.theme, "dark");
  page.end_test();
}

}  // namespace
}  // namespace tessaloom
