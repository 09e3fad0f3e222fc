// Windows: a GtkWindow holding one web view each, the bridge injected into
// its pages, the navigation policy, and the signals by which windows close.
#include <fmt/format.h>

#include <cstdlib>

#include "common/json_text.h"
#include "shell/bridge_script.h"
#include "shell/gtk_shell_class.h"
#include "shell/monitors.h"
#include "shell/window_look.h"

namespace tessaloom::shell {

// The labels are copied on the main thread, where windows are added and removed. The list is a
// snapshot: a window may close before the caller uses its label, so later calls with it can still
// fail.
std::vector<std::string> GtkShell::window_labels() {
  return on_main<std::vector<std::string>>([this] {
    std::vector<std::string> labels;
    for (auto& [label, rec] : windows_) labels.push_back(label);
    return labels;
  });
}

// The spec is copied into the task, so the task doesn't lean on the caller's object.
Status GtkShell::create_window(const WindowSpec& spec) {
  return on_main<Status>([this, spec] { return create_window_now(spec); });
}

// Success means the close was asked for, not that the window has gone: on_delete_event runs next,
// and the page may hold the window open.
Status GtkShell::request_close(std::string_view label) {
  return on_main<Status>([this, label = std::string(label)]() -> Status {
    auto* rec = find(label);
    if (!rec) return error(fmt::format("window `{}` not found", label));
    gtk_window_close(GTK_WINDOW(rec->window));
    return {};
  });
}

Status GtkShell::destroy_window(std::string_view label) {
  return on_main<Status>([this, label = std::string(label)]() -> Status {
    auto* rec = find(label);
    if (!rec) return error(fmt::format("window `{}` not found", label));
    // Set before the destroy call, since on_destroy runs inside it and frees the record. The close
    // request is not raised on this path, so the page can't hold the window.
    rec->destroying = true;
    gtk_widget_destroy(rec->window);
    return {};
  });
}

Status GtkShell::set_title(std::string_view label, std::string_view title) {
  return on_main<Status>([this, label = std::string(label), title = std::string(title)]() -> Status {
    auto* rec = find(label);
    if (!rec) return error(fmt::format("window `{}` not found", label));
    gtk_window_set_title(GTK_WINDOW(rec->window), title.c_str());
    return {};
  });
}

Status GtkShell::bring_forward(std::string_view label) {
  return on_main<Status>([this, label = std::string(label)]() -> Status {
    auto* rec = find(label);
    if (!rec) return error(fmt::format("window `{}` not found", label));
    // Restores a minimized window before it is raised and given focus.
    gtk_window_deiconify(GTK_WINDOW(rec->window));
    gtk_window_present(GTK_WINDOW(rec->window));
    return {};
  });
}

// An unknown label is an error, while a display with no monitors is a success with an empty value,
// so callers must test both layers.
Result<std::optional<MonitorInfo>> GtkShell::current_monitor(std::string_view label) {
  return on_main<Result<std::optional<MonitorInfo>>>(
      [this, label = std::string(label)]() -> Result<std::optional<MonitorInfo>> {
        auto* rec = find(label);
        if (!rec) return error(fmt::format("window `{}` not found", label));
        GdkMonitor* monitor = monitor_of_window(rec->window);
        if (!monitor) return std::optional<MonitorInfo>();
        return std::optional<MonitorInfo>(monitor_info(monitor));
      });
}

Result<std::optional<MonitorInfo>> GtkShell::primary_monitor() {
  return on_main<Result<std::optional<MonitorInfo>>>([]() -> Result<std::optional<MonitorInfo>> {
    GdkMonitor* monitor = primary_monitor_of(gdk_display_get_default());
    if (!monitor) return std::optional<MonitorInfo>();
    return std::optional<MonitorInfo>(monitor_info(monitor));
  });
}

// Each window needs a manager of its own, because the bridge script it carries has the window's
// label written into it. The caller owns the returned manager and releases it.
WebKitUserContentManager* GtkShell::content_manager_for(const std::string& label) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  std::string source(kBridgeScript);
  const std::string placeholder = "__TESSALOOM_LABEL__";
  // Encoded as JSON so that the label lands in the script as a quoted string: main becomes "main",
  // and quotes or backslashes within a label can't break out of it.
  const std::string quoted = dump_json(Json(label));
  // The search resumes behind the inserted text, so a label that itself contains the placeholder
  // isn't replaced over and over. With "main", six characters with its quotes, a match at 100
  // continues at 106.
  for (auto at = source.find(placeholder); at != std::string::npos; at = source.find(placeholder, at + quoted.size())) {
    source.replace(at, placeholder.size(), quoted);
  }
  const char* allow[] = {"tessaloom://localhost/*", nullptr};
  // Runs before the page's own scripts, so they find the bridge in place. Frames within the page
  // don't get it, and neither does a page outside the allowed addresses.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

Status GtkShell::create_window_now(const WindowSpec& spec) {
  // Without this test, a second window with the label would replace the first one's record while
  // that window was still on the screen.
  if (windows_.count(spec.label)) return error(fmt::format("a window with label `{}` already exists", spec.label));
  auto rec = std::make_unique<WindowRec>();
  rec->label = spec.label;
  WebKitUserContentManager* manager = content_manager_for(spec.label);
  // Built through g_object_new because these properties can only be set while the view is being
  // constructed.
  rec->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                           "user-content-manager", manager, "is-controlled-by-automation",
                                           options_.automation ? TRUE : FALSE, nullptr));
  // The view holds its own reference to the manager, so the one from its creation is dropped.
  g_object_unref(manager);
  WebKitSettings* settings = webkit_web_view_get_settings(rec->view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: a test may watch the pages' console on standard output.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("TESSALOOM_CONSOLE_STDOUT") != nullptr);
#endif

  rec->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(rec->window);
  apply_window_look(window, rec->view, spec);
  gtk_container_add(GTK_CONTAINER(rec->window), GTK_WIDGET(rec->view));

  // The view owns the tag and deletes it when it goes; the handlers below only borrow it, those on
  // the window too. It carries the label instead of a pointer to the record, so a signal that
  // comes after the record was erased can find that out by a look-up.
  auto* tag = new ViewTag{this, spec.label};
  g_object_set_data_full(G_OBJECT(rec->view), "tessaloom-tag", tag,
                         [](gpointer p) { delete static_cast<ViewTag*>(p); });
  g_signal_connect(rec->view, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), nullptr);
  g_signal_connect(rec->view, "create", G_CALLBACK(&GtkShell::on_create), nullptr);
  g_signal_connect(rec->view, "load-changed", G_CALLBACK(&GtkShell::on_load_changed), tag);
  g_signal_connect(rec->view, "close", G_CALLBACK(&GtkShell::on_view_close), tag);
  g_signal_connect(rec->view, "web-process-terminated", G_CALLBACK(&GtkShell::on_web_process_terminated), tag);
  g_signal_connect(rec->window, "delete-event", G_CALLBACK(&GtkShell::on_delete_event), tag);
  g_signal_connect(rec->window, "focus-in-event", G_CALLBACK(&GtkShell::on_focus_in), tag);
  g_signal_connect(rec->window, "destroy", G_CALLBACK(&GtkShell::on_destroy), tag);

  // The reference outlives the move into the map, since only the pointer moves and not the record.
  // Storing comes before loading because the load signals and the page's calls find their window
  // by label.
  WindowRec& stored = *rec;
  windows_[spec.label] = std::move(rec);
  // The configured page "index.html" is the app's root address, "/".
  const std::string url =
      spec.url == "index.html" ? fmt::format("{}/", kOrigin) : fmt::format("{}/{}", kOrigin, spec.url);
  webkit_web_view_load_uri(stored.view, url.c_str());
  gtk_widget_show_all(stored.window);
  gtk_window_present(window);
  return {};
}

// Returning TRUE says the decision has been made here; FALSE leaves it to WebKit's default, as
// happens for allowed navigations and for response decisions.
gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer) {
  // A link or script that asks for a new window gets none; windows are made by create_window_now
  // alone.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const std::string_view target = uri ? uri : "";
    // Pages stay on the app's own origin; everything else is refused.
    const std::string prefix = std::string(kOrigin) + "/";
    // The bare origin, without a slash, is let through as well. A navigation with no address is
    // taken as empty text and refused.
    if (target != kOrigin && target.rfind(prefix, 0) != 0) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Commands are never a page: a form aimed at one goes nowhere.
    auto address = parse_address(uri);
    // An address that can't be parsed is refused along with the command paths.
    if (!address || address->path.rfind(kIpcPrefix, 0) == 0) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_STARTED) return;
  if (auto* rec = rec_of(static_cast<ViewTag*>(data))) {
    // A new document: its bridge announces itself again.
    rec->ready = false;
    rec->listened.clear();
  }
}

// A crashed page can no longer answer its close request nor destroy its
// window; keeping its subscriptions would leave a close button that does
// nothing, and a main-window close that never ends the process.
void GtkShell::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  if (auto* rec = rec_of(static_cast<ViewTag*>(data))) {
    // Messages are held from here on, and go out if a page loaded later in this window calls
    // __ready.
    rec->ready = false;
    rec->listened.clear();
  }
}

void GtkShell::on_view_close(WebKitWebView*, gpointer data) {
  auto* tag = static_cast<ViewTag*>(data);
  WindowRec* rec = rec_of(tag);
  // A page closing itself by script needs the same permission as one that uses the close command,
  // so neither way gets round the table.
  if (!rec || !tag->shell->window_may(*rec, "plugin:window|close")) return;
  gtk_window_close(GTK_WINDOW(rec->window));
}

// Decides whether a close request ends the window. FALSE lets GTK go on to destroy it, which leads
// to on_destroy; TRUE keeps it open until the page destroys it.
gboolean GtkShell::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* tag = static_cast<ViewTag*>(data);
  GtkShell* self = tag->shell;
  if (self->window_listener_) self->window_listener_(*self, tag->label, WindowEvent::close_requested);
  WindowRec* rec = rec_of(tag);
  // Only a page that may destroy its window can hold it open: it must be
  // able to end the close it held back.
  if (rec && rec->listened.count(std::string(kCloseRequestedEvent)) &&
      self->window_may(*rec, "plugin:window|destroy")) {
    // The page decides: it destroys its window when the close may go on,
    // once it has taken the keys the window got before the request.
    const auto mark = self->queue_key_mark(*rec);
    const Json payload = mark ? Json{{"keyMark", *mark}} : Json(nullptr);
    self->send_message(*rec, Json{{"kind", "event"}, {"event", kCloseRequestedEvent}, {"payload", payload}});
    return TRUE;
  }
  return FALSE;
}

gboolean GtkShell::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* tag = static_cast<ViewTag*>(data);
  if (tag->shell->window_listener_) tag->shell->window_listener_(*tag->shell, tag->label, WindowEvent::focused);
  // FALSE lets GTK's own focus handling go on.
  return FALSE;
}

void GtkShell::on_destroy(GtkWidget*, gpointer data) {
  auto* tag = static_cast<ViewTag*>(data);
  GtkShell* self = tag->shell;
  const std::string label = tag->label;
  // The record goes first, so the listener sees the window as gone.
  auto it = self->windows_.find(label);
  // A repeated destroy signal for the same window finds no record and stops here, so the listener
  // hears of each window's end once.
  if (it == self->windows_.end()) return;
  // Moved out of the map rather than erased in place, so the record itself lives until this
  // handler returns, while the listener already can't find it.
  auto rec = std::move(it->second);
  self->windows_.erase(it);
  if (self->window_listener_) self->window_listener_(*self, label, WindowEvent::destroyed);
  // Tested after the listener has run, so a window it opens in response keeps the loop going. When
  // none is left, the loop ends with exit code 0.
  if (self->windows_.empty()) {
    self->exit_code_ = 0;
    gtk_main_quit();
  }
}

// The setting belongs to the whole GTK application, so a theme asked for by one page changes every
// window.
void GtkShell::apply_theme(const std::string& theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // The system's preference is read once, before the first overwrite; a later read would give back
  // the value set here. On a light system, "dark" followed by an empty theme returns to light.
  if (!system_theme_saved_) {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    system_prefers_dark_ = dark;
    system_theme_saved_ = true;
  }
  // Anything but the two exact words means the saved system preference.
  const gboolean dark = theme == "dark" ? TRUE : theme == "light" ? FALSE : system_prefers_dark_;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

// Null for an unknown label, which leaves the file dialogs with no window to sit over. It reads
// the window records directly, so it must be called on the main thread, as the dialogs do from
// inside on_main.
GtkWindow* GtkShell::parent(const std::string& label) {
  WindowRec* rec = find(label);
  return rec ? GTK_WINDOW(rec->window) : nullptr;
}

}  // namespace tessaloom::shell
