// A page that follows its window's close request, then loses its web
// process: the window's close must work again, or its close button would do
// nothing and closing the main window would never end the process.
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
(async () => {
  // The page takes the close on itself and, here, never ends the window.
  await window.__TESSALOOM__.listen('window-close-requested', () => {});
  await window.__TESSALOOM__.invoke('listening', {});
})();
</script></body></html>)html";

struct Seen {
  AppHandle* app = nullptr;
  bool terminated = false;
};
Seen* seen = nullptr;

WebKitWebView* only_view() {
  WebKitWebView* view = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
    if (child && WEBKIT_IS_WEB_VIEW(child)) view = WEBKIT_WEB_VIEW(child);
  }
  g_list_free(windows);
  return view;
}

void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  seen->terminated = true;
  // After the shell's own handler of the signal: ask the window to close, as its close button does.
  g_idle_add(
      [](gpointer data) -> gboolean {
        gtk_window_close(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(data))));
        return G_SOURCE_REMOVE;
      },
      view);
}

CommandTable make_table() {
  CommandTable t;
  t.add("listening", [](Call&) -> Result<Answer> {
    g_idle_add(
        [](gpointer) -> gboolean {
          WebKitWebView* view = only_view();
          if (!view) {
            ADD_FAILURE() << "no web view";
            seen->app->exit(1);
            return G_SOURCE_REMOVE;
          }
          g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), nullptr);
          webkit_web_view_terminate_web_process(view);
          return G_SOURCE_REMOVE;
        },
        nullptr);
    return Answer{};
  });
  return t;
}

bool handler(AppHandle& app, CommandRequest request, Responder respond) {
  static const CommandTable table = make_table();
  return dispatch_with(table, app, std::move(request), std::move(respond));
}

TEST(CrashedPage, AWindowWhosePageEndedClosesOnItsCloseRequest) {
  const testing::OnePage page("tessaloom-crashed-page", kPage);
  Seen s;
  seen = &s;

  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_command_handler(handler);
  shell->set_setup([](AppHandle& app) -> Status {
    seen->app = &app;
    return {};
  });
  ASSERT_TRUE(shell->build(generate_context(page.assets())));
  testing::fail_after(60, "the window never closed");
  // The last window closing ends the loop with 0.
  EXPECT_EQ(shell->run_loop(), 0);
  EXPECT_TRUE(s.terminated);
  page.end_test();
}

}  // namespace
}  // namespace tessaloom
