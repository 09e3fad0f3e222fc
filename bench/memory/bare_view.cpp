// The reference for the memory benchmark: the least a WebKitGTK window can
// be. One GtkWindow of the main window's size holding one WebKitWebView that
// shows a one-line page, with nothing of the application's own. It accepts
// the same `--automation` flag as the application, so both are started and
// watched by the same WebDriver session; a new window asked for by the
// session is a second such window, the reference for an editor window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 1000;

WebKitWebView* view = nullptr;
bool main_view_given = false;

WebKitWebView* new_window(WebKitWebContext* context, bool automation) {
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
  webkit_web_view_load_html(web_view, "<!doctype html><p>A bare web view.</p>", "about:blank");
  gtk_widget_show_all(window);
  return web_view;
}

// The session's first view is the main window's; every later one is a new window.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer) {
  if (!main_view_given) {
    main_view_given = true;
    return view;
  }
  return new_window(webkit_web_view_get_context(view), true);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "bare_view");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) automation = true;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  }
  view = new_window(context, automation);
  g_signal_connect(gtk_widget_get_toplevel(GTK_WIDGET(view)), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_main();
  return 0;
}
