// Key marks in a real web view: keys handed to a window whose page is stuck
// on the first of them wait in the view's queue, and the close request's
// mark comes after every one of them and before any key handed later; a mark
// the page asks for comes after those too, and the page's own code sees no
// mark at all.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/command_table.h"
#include "shell/gtk_shell.h"
#include "shell/page_test_kit.h"

namespace tessaloom {
namespace {

constexpr std::string_view kPage = R"html(<!doctype html><html><body><script nonce="{{nonce}}">
const T = window.__TESSALOOM__;
if (T.label === 'main') T.invoke('open_editor', {});
const seen = [];
let stuck = true;
// Every key the page's own code hears; the first keeps the page busy, as an
// editor drawing its first frames is, so the keys after it queue up.
for (const type of ['keydown', 'keyup']) {
  window.addEventListener(type, (e) => {
    seen.push(type === 'keydown' ? e.key : '/' + e.key);
    if (!stuck) return;
    stuck = false;
    const end = performance.now() + 1500;
    while (performance.now() < end);
  }, true);
}
if (T.label !== 'main') (async () => {
  await T.listen('window-close-requested', async (e) => {
    const mark = e.payload && e.payload.keyMark;
    await T.keyMarkTaken(mark);
    const atMark = seen.join(' ');
    const asked = await T.queueKeyMark();
    await T.keyMarkTaken(asked);
    await T.invoke('report', { mark, asked, atMark, atAsked: seen.join(' ') });
  });
  await T.invoke('listening', {});
})();
</script></body></html>)html";

struct Seen {
  AppHandle* app = nullptr;
  Json report;
};
Seen* seen = nullptr;

constexpr const char* kEditorTitle = "editor";

// A press and a release of `keyval`, as the display hands them to the window.
void type_key(GtkWindow* window, guint keyval) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

CommandTable make_table() {
  CommandTable t;
  // Only an editor's page may hold its window's close.
  t.add("open_editor", [](Call& c) -> Result<Answer> {
    WindowSpec spec;
    spec.label = "level-editor-1";
    spec.url = "index.html";
    spec.title = kEditorTitle;
    return c.app().create_window(spec) ? Result<Answer>(Answer{}) : Result<Answer>(error("couldn't open"));
  });
  t.add("listening", [](Call&) -> Result<Answer> {
    g_idle_add(
        [](gpointer) -> gboolean {
          GtkWindow* window = testing::window_titled(kEditorTitle);
          if (!window) {
            ADD_FAILURE() << "no editor window";
            seen->app->exit(1);
            return G_SOURCE_REMOVE;
          }
          gtk_widget_grab_focus(gtk_bin_get_child(GTK_BIN(window)));
          for (const guint key : {GDK_KEY_a, GDK_KEY_b, GDK_KEY_c}) type_key(window, key);
          // The close request itself runs from the loop, as a close button's does.
          gtk_window_close(window);
          g_idle_add(
              [](gpointer data) -> gboolean {
                for (const guint key : {GDK_KEY_x, GDK_KEY_y}) type_key(GTK_WINDOW(data), key);
                return G_SOURCE_REMOVE;
              },
              window);
          return G_SOURCE_REMOVE;
        },
        nullptr);
    return Answer{};
  });
  t.add("report", [](Call& c) -> Result<Answer> {
    for (const char* name : {"mark", "asked", "atMark", "atAsked"}) {
      if (auto member = c.member(name)) seen->report[name] = *member;
    }
    seen->app->exit(0);
    return Answer{};
  });
  return t;
}

bool handler(AppHandle& app, CommandRequest request, Responder respond) {
  static const CommandTable table = make_table();
  return dispatch_with(table, app, std::move(request), std::move(respond));
}

TEST(KeyMarks, AMarkComesAfterEveryKeyHandedBeforeItAndReachesNoPageCode) {
  const testing::OnePage page("tessaloom-key-marks", kPage);
  Seen s;
  seen = &s;

  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_command_handler(handler);
  shell->set_setup([](AppHandle& app) -> Status {
    seen->app = &app;
    return {};
  });
  ASSERT_TRUE(shell->build(generate_context(page.assets())));
  testing::fail_after(120, "the page never reported");
  EXPECT_EQ(shell->run_loop(), 0);
  ASSERT_TRUE(s.report.is_object()) << s.report.dump();
  EXPECT_TRUE(s.report["mark"].is_number_integer()) << s.report.dump();
  EXPECT_NE(s.report["asked"], s.report["mark"]);
  // The close request's mark: behind the keys handed before it, ahead of those handed after.
  EXPECT_EQ(s.report["atMark"], "a /a b /b c /c");
  // The page's own mark: behind those too. Neither mark reached the page's code.
  EXPECT_EQ(s.report["atAsked"], "a /a b /b c /c x /x y /y");
  page.end_test();
}

}  // namespace
}  // namespace tessaloom
