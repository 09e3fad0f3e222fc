#include "shell/gtk_shell.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "lib/assets.h"
#include "lib/permissions.h"
#include "logs/log.h"
#include "shell/bridge_script.h"
#include "shell/dialogs.h"
#include "shell/monitors.h"
#include "shell/window_look.h"

namespace tessaloom {
namespace {

constexpr std::string_view kScheme = "tessaloom";
constexpr std::string_view kOrigin = "tessaloom://localhost";
constexpr std::string_view kIpcPrefix = "/__ipc/";
constexpr std::string_view kShellTarget = "tessaloom_lib::shell";
// A request body past this is refused before it is read into memory.
constexpr gsize kMaxRequestBody = 256u << 20;
// The event a page listens to when it wants to decide its window's close itself.
constexpr std::string_view kCloseRequestedEvent = "window-close-requested";

struct WindowRec {
  std::string label;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Messages to the page are numbered; the page confirms each by number.
  std::uint64_t sent = 0;
  bool ready = false;
  std::deque<Json> waiting;  // messages held until the page's bridge is ready
  std::map<std::uint64_t, Bytes> parked;  // channel bytes waiting for their fetch
  std::uint64_t next_slot = 1;
  std::multiset<std::string> listened;  // events the page subscribed to
  bool destroying = false;
};

class GtkShell;

struct ViewTag {
  GtkShell* shell;
  std::string label;
};

class GtkShell final : public ShellBuilder, public AppHandle {
 public:
  explicit GtkShell(ShellOptions options) : options_(options), work_(asio::make_work_guard(runtime_)) {}

  // ---- ShellBuilder ------------------------------------------------------
  void register_service(std::string_view name) override { services_.insert(std::string(name)); }
  ManagedStates& states() override { return states_; }
  void set_command_handler(CommandHandler handler) override { command_handler_ = handler; }
  void add_window_event_listener(WindowEventListener listener) override { window_listener_ = listener; }
  void set_setup(SetupHook hook) override { setup_ = hook; }

  Status build(AppContext context) override {
    context_ = std::move(context);
    main_thread_ = std::this_thread::get_id();
    if (!gtk_init_check(nullptr, nullptr)) return error("can't open the display");
    auto data = data_dir();
    if (!data) return data.error();
    const std::string web_data = (*data / "webdata").string();
    const std::string web_cache = (*data / "webcache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", web_data.c_str(), "base-cache-directory", web_cache.c_str(), nullptr);
    web_context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(web_context_, std::string(kScheme).c_str(), &GtkShell::on_scheme_request,
                                           this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());
    if (options_.automation) {
      webkit_web_context_set_automation_allowed(web_context_, TRUE);
      g_signal_connect(web_context_, "automation-started", G_CALLBACK(&GtkShell::on_automation_started), this);
    }
    for (int i = 0; i < 2; ++i) runtime_threads_.emplace_back([this] { runtime_.run(); });
    return {};
  }

  int run_loop() override {
    // Ready: the configured window first, then setup, before any other event.
    if (auto made = create_window_now(context_.main_window); !made) {
      std::fprintf(stderr, "error while running setup: %s\n", made.error().text.c_str());
      return kStartupFailure;
    }
    if (setup_) {
      if (auto done = setup_(*this); !done) {
        std::fprintf(stderr, "error while running setup: %s\n", done.error().text.c_str());
        return kStartupFailure;
      }
    }
    gtk_main();
    return exit_code_;
  }

  // ---- AppHandle: events and channels -----------------------------------
  Status emit_all(std::string_view event, const Json& payload) override {
    Json message = {{"kind", "event"}, {"event", std::string(event)}, {"payload", payload}};
    run_soon([this, message = std::move(message)]() mutable {
      for (auto& [label, rec] : windows_) send_message(*rec, message);
    });
    return {};
  }

  Status emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    Json message = {{"kind", "event"}, {"event", std::string(event)}, {"payload", payload}};
    return on_main<Status>([this, label = std::string(label), message = std::move(message)]() -> Status {
      auto* rec = find(label);
      if (!rec) return error(fmt::format("window `{}` not found", label));
      send_message(*rec, message);
      return {};
    });
  }

  Status channel_send(const Channel& channel, const Json& data) override {
    Json message = {{"kind", "channel"}, {"id", channel.id}, {"data", data}};
    run_soon([this, label = channel.window_label, message = std::move(message)] {
      if (auto* rec = find(label)) send_message(*rec, message);
    });
    return {};
  }

  Status channel_send_bytes(const Channel& channel, Bytes data) override {
    run_soon([this, label = channel.window_label, id = channel.id, data = std::move(data)]() mutable {
      auto* rec = find(label);
      if (!rec) return;
      const std::uint64_t slot = rec->next_slot++;
      rec->parked[slot] = std::move(data);
      send_message(*rec, Json{{"kind", "channel-bytes"}, {"id", id}, {"slot", slot}});
    });
    return {};
  }

  // ---- AppHandle: windows ------------------------------------------------
  std::vector<std::string> window_labels() override {
    return on_main<std::vector<std::string>>([this] {
      std::vector<std::string> labels;
      for (auto& [label, rec] : windows_) labels.push_back(label);
      return labels;
    });
  }

  Status create_window(const WindowSpec& spec) override {
    return on_main<Status>([this, spec] { return create_window_now(spec); });
  }

  Status request_close(std::string_view label) override {
    return on_main<Status>([this, label = std::string(label)]() -> Status {
      auto* rec = find(label);
      if (!rec) return error(fmt::format("window `{}` not found", label));
      gtk_window_close(GTK_WINDOW(rec->window));
      return {};
    });
  }

  Status destroy_window(std::string_view label) override {
    return on_main<Status>([this, label = std::string(label)]() -> Status {
      auto* rec = find(label);
      if (!rec) return error(fmt::format("window `{}` not found", label));
      rec->destroying = true;
      gtk_widget_destroy(rec->window);
      return {};
    });
  }

  Status set_title(std::string_view label, std::string_view title) override {
    return on_main<Status>([this, label = std::string(label), title = std::string(title)]() -> Status {
      auto* rec = find(label);
      if (!rec) return error(fmt::format("window `{}` not found", label));
      gtk_window_set_title(GTK_WINDOW(rec->window), title.c_str());
      return {};
    });
  }

  Status bring_forward(std::string_view label) override {
    return on_main<Status>([this, label = std::string(label)]() -> Status {
      auto* rec = find(label);
      if (!rec) return error(fmt::format("window `{}` not found", label));
      gtk_window_deiconify(GTK_WINDOW(rec->window));
      gtk_window_present(GTK_WINDOW(rec->window));
      return {};
    });
  }

  Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) override {
    return on_main<Result<std::optional<MonitorInfo>>>(
        [this, label = std::string(label)]() -> Result<std::optional<MonitorInfo>> {
          auto* rec = find(label);
          if (!rec) return error(fmt::format("window `{}` not found", label));
          GdkMonitor* monitor = shell::monitor_of_window(rec->window);
          if (!monitor) return std::optional<MonitorInfo>();
          return std::optional<MonitorInfo>(shell::monitor_info(monitor));
        });
  }

  Result<std::optional<MonitorInfo>> primary_monitor() override {
    return on_main<Result<std::optional<MonitorInfo>>>([]() -> Result<std::optional<MonitorInfo>> {
      GdkMonitor* monitor = shell::primary_monitor_of(gdk_display_get_default());
      if (!monitor) return std::optional<MonitorInfo>();
      return std::optional<MonitorInfo>(shell::monitor_info(monitor));
    });
  }

  void exit(int code) override {
    exit_code_ = code;
    post([] { gtk_main_quit(); });
  }

  void run_on_main(std::function<void()> work) override { post(std::move(work)); }

  Result<std::filesystem::path> data_dir() override {
    const char* base = g_get_user_data_dir();
    if (!base || !*base) return error("the user's data folder is unknown");
    return std::filesystem::path(base) / std::string(context_.identifier.empty() ? "com.tessaloom.desktop"
                                                                                  : context_.identifier);
  }

  Result<std::filesystem::path> log_dir() override {
    auto data = data_dir();
    if (!data) return data;
    return *data / "logs";
  }

  std::string web_runtime_version() override { return webkit_version_text(); }
  Dialogs& dialogs() override { return dialogs_; }
  Opener& opener() override { return opener_; }
  asio::io_context& runtime() override { return runtime_; }
  asio::thread_pool& blocking_pool() override { return pool_; }

 private:
  // ---- threads -----------------------------------------------------------
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Runs `work` on the main thread after everything posted before it. All
  // posts share one priority, so they run in the order they were made: an
  // event emitted before a command's answer reaches the page first.
  void post(std::function<void()> work) {
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  // On the main thread at once (so a main-thread command's messages precede
  // its answer), from any other thread in posting order.
  void run_soon(std::function<void()> work) {
    if (on_main_thread()) {
      work();
    } else {
      post(std::move(work));
    }
  }

  template <class R, class F>
  R on_main(F work) {
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<R>>();
    auto answer = promise->get_future();
    post([promise, work = std::move(work)]() mutable { promise->set_value(work()); });
    return answer.get();
  }

  WindowRec* find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  // ---- messages to pages -------------------------------------------------
  void send_message(WindowRec& rec, const Json& message) {
    if (!rec.ready) {
      rec.waiting.push_back(message);
      return;
    }
    const std::uint64_t seq = ++rec.sent;
    const std::string script = fmt::format("window.__TESSALOOM__ && window.__TESSALOOM__.deliver({}, {});", seq,
                                           message.dump(-1, ' ', false, Json::error_handler_t::replace));
    webkit_web_view_evaluate_javascript(rec.view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void page_ready(WindowRec& rec) {
    rec.sent = 0;
    rec.parked.clear();
    rec.ready = true;
    std::deque<Json> waiting;
    waiting.swap(rec.waiting);
    for (auto& m : waiting) send_message(rec, m);
  }

  // ---- windows -----------------------------------------------------------
  WebKitUserContentManager* content_manager_for(const std::string& label) {
    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    std::string source(kBridgeScript);
    const std::string placeholder = "__TESSALOOM_LABEL__";
    const std::string quoted = Json(label).dump();
    for (auto at = source.find(placeholder); at != std::string::npos; at = source.find(placeholder, at + quoted.size())) {
      source.replace(at, placeholder.size(), quoted);
    }
    const char* allow[] = {"tessaloom://localhost/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    return manager;
  }

  Status create_window_now(const WindowSpec& spec) {
    if (windows_.count(spec.label)) return error(fmt::format("a window with label `{}` already exists", spec.label));
    auto rec = std::make_unique<WindowRec>();
    rec->label = spec.label;
    WebKitUserContentManager* manager = content_manager_for(spec.label);
    rec->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_,
                                             "user-content-manager", manager, "is-controlled-by-automation",
                                             options_.automation ? TRUE : FALSE, nullptr));
    g_object_unref(manager);
    WebKitSettings* settings = webkit_web_view_get_settings(rec->view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("TESSALOOM_CONSOLE_STDOUT") != nullptr);

    rec->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(rec->window);
    shell::apply_window_look(window, rec->view, spec);
    gtk_container_add(GTK_CONTAINER(rec->window), GTK_WIDGET(rec->view));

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

  static WindowRec* rec_of(ViewTag* tag) { return tag->shell->find(tag->label); }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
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
      if (target != kOrigin && target.rfind(prefix, 0) != 0) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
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
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    if (auto* rec = rec_of(static_cast<ViewTag*>(data))) {
      rec->ready = false;
      rec->listened.clear();
    }
  }

  static void on_view_close(WebKitWebView*, gpointer data) {
    if (auto* rec = rec_of(static_cast<ViewTag*>(data))) {
      rec->destroying = true;
      gtk_widget_destroy(rec->window);
    }
  }

  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto* tag = static_cast<ViewTag*>(data);
    GtkShell* self = tag->shell;
    if (self->window_listener_) self->window_listener_(*self, tag->label, WindowEvent::close_requested);
    WindowRec* rec = rec_of(tag);
    if (rec && rec->listened.count(std::string(kCloseRequestedEvent))) {
      // The page decides: it destroys its window when the close may go on.
      self->send_message(*rec, Json{{"kind", "event"}, {"event", kCloseRequestedEvent}, {"payload", nullptr}});
      return TRUE;
    }
    return FALSE;
  }

  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    auto* tag = static_cast<ViewTag*>(data);
    if (tag->shell->window_listener_) tag->shell->window_listener_(*tag->shell, tag->label, WindowEvent::focused);
    return FALSE;
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* tag = static_cast<ViewTag*>(data);
    GtkShell* self = tag->shell;
    const std::string label = tag->label;
    // The record goes first, so the listener sees the window as gone.
    auto it = self->windows_.find(label);
    if (it == self->windows_.end()) return;
    auto rec = std::move(it->second);
    self->windows_.erase(it);
    if (self->window_listener_) self->window_listener_(*self, label, WindowEvent::destroyed);
    if (self->windows_.empty()) {
      self->exit_code_ = 0;
      gtk_main_quit();
    }
  }

  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<GtkShell*>(data);
    auto* rec = self->find("main");
    return rec ? rec->view : nullptr;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "tessaloom");
    webkit_application_info_set_version(info, 0, 1, 1);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_create_web_view), data);
  }

  // ---- the scheme: assets and commands ------------------------------------
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<GtkShell*>(data)->handle_scheme_request(request);
  }

  static void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, const Bytes& body,
                     const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), status == 200 ? "OK" : "Bad Request");
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // Setting the headers replaces the content type, so it goes in again here.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    for (const auto& [name, value] : extra) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
  }

  static void fail(WebKitURISchemeRequest* request, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  static Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

  static std::optional<Bytes> read_body(WebKitURISchemeRequest* request) {
    Bytes body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return body;
    std::uint8_t chunk[65536];
    while (true) {
      gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
      if (n < 0) {
        g_object_unref(stream);
        return std::nullopt;
      }
      if (n == 0) break;
      if (body.size() + static_cast<gsize>(n) > kMaxRequestBody) {
        g_object_unref(stream);
        return std::nullopt;
      }
      body.insert(body.end(), chunk, chunk + n);
    }
    g_object_unref(stream);
    return body;
  }

  static std::string header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers) return {};
    const char* value = soup_message_headers_get_one(headers, name);
    return value ? value : "";
  }

  void handle_scheme_request(WebKitURISchemeRequest* request) {
    const char* uri_text = webkit_uri_scheme_request_get_uri(request);
    GUri* uri = g_uri_parse(uri_text ? uri_text : "", G_URI_FLAGS_ENCODED, nullptr);
    if (!uri) return fail(request, "bad address");
    const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    const std::string path = g_uri_get_path(uri) ? g_uri_get_path(uri) : "";
    g_uri_unref(uri);
    // The handler sees every host of the scheme; only the app's own is served.
    if (host != "localhost") return fail(request, "unknown host");
    if (path.rfind(kIpcPrefix, 0) == 0) return handle_ipc(request, path.substr(kIpcPrefix.size()));
    if (!context_.assets) return fail(request, "no web assets");
    auto served = serve_asset(*context_.assets, path, context_.csp);
    if (!served) {
      logs::error(kShellTarget, fmt::format("couldn't serve {}: {}", path, served.error().text));
      return fail(request, served.error().text);
    }
    std::vector<std::pair<std::string, std::string>> extra;
    if (served->csp) extra.emplace_back("Content-Security-Policy", *served->csp);
    finish(request, 200, served->content_type, served->body, extra);
  }

  WindowRec* caller_of(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    if (!view) return nullptr;
    auto* tag = static_cast<ViewTag*>(g_object_get_data(G_OBJECT(view), "tessaloom-tag"));
    if (!tag) return nullptr;
    WindowRec* rec = find(tag->label);
    if (!rec) return nullptr;
    // Only the app's own pages may reach the back end.
    const char* current = webkit_web_view_get_uri(view);
    const std::string prefix = std::string(kOrigin) + "/";
    if (!current || std::string_view(current).rfind(prefix, 0) != 0) return nullptr;
    return rec;
  }

  void answer(WebKitURISchemeRequest* request, const std::string& label, Result<Answer> result) {
    // The answer names the last message sent to the window before it, so the
    // page handles that message before the call resolves.
    WindowRec* rec = find(label);
    const std::string seq = std::to_string(rec ? rec->sent : 0);
    std::vector<std::pair<std::string, std::string>> extra = {{"X-Tessaloom-Seq", seq}};
    if (!result) {
      finish(request, 400, "application/json", text_bytes(Json(result.error().text).dump()), extra);
    } else if (result->is_bytes()) {
      finish(request, 200, "application/octet-stream", result->bytes(), extra);
    } else {
      finish(request, 200, "application/json", text_bytes(result->json_text()), extra);
    }
  }

  void handle_ipc(WebKitURISchemeRequest* request, const std::string& encoded_name) {
    WindowRec* rec = caller_of(request);
    if (!rec) return fail(request, "not an app page");
    // Commands are posted by the bridge; an address loaded as a page, an
    // image or a script never runs one.
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::strcmp(method, "POST") != 0) return fail(request, "commands are posted");
    char* decoded = g_uri_unescape_string(encoded_name.c_str(), nullptr);
    const std::string name = decoded ? decoded : "";
    g_free(decoded);
    auto body = read_body(request);
    if (!body) return answer(request, rec->label, error("the request body couldn't be read"));

    if (name == "__ready") {
      page_ready(*rec);
      return answer(request, rec->label, Answer{});
    }
    if (name == "__channel_data") {
      const std::string slot_text = header(request, "X-Tessaloom-Slot");
      const std::uint64_t slot = std::strtoull(slot_text.c_str(), nullptr, 10);
      auto it = rec->parked.find(slot);
      if (it == rec->parked.end()) return answer(request, rec->label, error("no such channel data"));
      Bytes data = std::move(it->second);
      rec->parked.erase(it);
      return answer(request, rec->label, Answer{std::move(data)});
    }
    if (name == "__open_link") return open_link(request, *rec, *body);
    if (name == "__alert") {
      shell::show_message(GTK_WINDOW(rec->window), std::string(body->begin(), body->end()));
      return answer(request, rec->label, Answer{});
    }
    if (name == "__confirm") {
      g_object_ref(request);
      shell::ask_ok_cancel(GTK_WINDOW(rec->window), std::string(body->begin(), body->end()),
                           [this, request, label = rec->label](bool ok) {
                             answer(request, label, Answer{Json(ok)});
                             g_object_unref(request);
                           });
      return;
    }
    if (name.rfind("plugin:", 0) == 0) return handle_plugin(request, *rec, name, *body);

    CommandRequest call{name, rec->label, header(request, "Content-Type").rfind("application/json", 0) != 0,
                        std::move(*body)};
    g_object_ref(request);
    const std::string label = rec->label;
    Responder respond = [this, request, label](Result<Answer> result) {
      auto shared = std::make_shared<Result<Answer>>(std::move(result));
      auto deliver = [this, request, label, shared] {
        answer(request, label, std::move(*shared));
        g_object_unref(request);
      };
      if (on_main_thread()) {
        deliver();
      } else {
        post(deliver);
      }
    };
    if (!command_handler_ || !command_handler_(*this, std::move(call), respond)) {
      respond(error(fmt::format("Command {} not found", name)));
    }
  }

  void open_link(WebKitURISchemeRequest* request, WindowRec& rec, const Bytes& body) {
    const std::string url(body.begin(), body.end());
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") {
      return answer(request, rec.label, error("not a link"));
    }
    auto opened = opener_.open_url(url);
    answer(request, rec.label, opened ? Result<Answer>(Answer{}) : Result<Answer>(opened.error()));
  }

  void handle_plugin(WebKitURISchemeRequest* request, WindowRec& rec, const std::string& name, const Bytes& body) {
    if (!permission_allows(context_.permissions, name, rec.label, rec.label, true)) {
      return answer(request, rec.label, error(acl_refusal(name)));
    }
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) text = "{}";
    auto args = parse_json_strict(text);
    Json a = args && args->is_object() ? *args : Json::object();
    auto event_name = [&]() -> std::string {
      auto it = a.find("event");
      return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (name == "plugin:event|listen") {
      rec.listened.insert(event_name());
      // The page's number for its handler, echoed back; anything else is 0.
      auto handler = a.find("handler");
      const bool numbered = handler != a.end() && handler->is_number_integer();
      return answer(request, rec.label, Answer{numbered ? *handler : Json(0)});
    }
    if (name == "plugin:event|unlisten") {
      auto it = rec.listened.find(event_name());
      if (it != rec.listened.end()) rec.listened.erase(it);
      return answer(request, rec.label, Answer{});
    }
    if (name == "plugin:window|set_theme") {
      const std::string theme = a.contains("value") && a["value"].is_string() ? a["value"].get<std::string>() : "";
      apply_theme(theme);
      return answer(request, rec.label, Answer{});
    }
    if (name == "plugin:window|close") {
      const std::string label = rec.label;
      gtk_window_close(GTK_WINDOW(rec.window));
      return answer(request, label, Answer{});
    }
    if (name == "plugin:window|destroy") {
      const std::string label = rec.label;
      answer(request, label, Answer{});
      rec.destroying = true;
      gtk_widget_destroy(rec.window);
      return;
    }
    if (name == "plugin:window|title") {
      return answer(request, rec.label, Answer{Json(gtk_window_get_title(GTK_WINDOW(rec.window)))});
    }
    if (name == "plugin:app|version") return answer(request, rec.label, Answer{Json(to_string(context_.package.version))});
    if (name == "plugin:app|name") return answer(request, rec.label, Answer{Json(context_.product_name)});
    if (name == "plugin:app|identifier") return answer(request, rec.label, Answer{Json(context_.identifier)});
    answer(request, rec.label, error(fmt::format("{} is not available in this shell", name)));
  }

  // GTK's dark preference is process-wide: it drives prefers-color-scheme in
  // every web view, so a window's theme choice applies to the application.
  void apply_theme(const std::string& theme) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    if (!system_theme_saved_) {
      gboolean dark = FALSE;
      g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
      system_prefers_dark_ = dark;
      system_theme_saved_ = true;
    }
    const gboolean dark = theme == "dark" ? TRUE : theme == "light" ? FALSE : system_prefers_dark_;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
  }

  // ---- services ----------------------------------------------------------
  class ShellDialogs final : public Dialogs {
   public:
    explicit ShellDialogs(GtkShell& shell) : shell_(shell) {}
    std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesDialog& d) override {
      return shell_.on_main<std::optional<std::vector<std::filesystem::path>>>(
          [this, d] { return shell::run_open_dialog(shell_.parent(d.parent_label), d); });
    }
    std::optional<std::filesystem::path> save_file(const SaveFileDialog& d) override {
      return shell_.on_main<std::optional<std::filesystem::path>>(
          [this, d] { return shell::run_save_dialog(shell_.parent(d.parent_label), d); });
    }
    std::optional<std::filesystem::path> pick_folder(const FolderDialog& d) override {
      return shell_.on_main<std::optional<std::filesystem::path>>(
          [this, d] { return shell::run_folder_dialog(shell_.parent(d.parent_label), d); });
    }

   private:
    GtkShell& shell_;
  };

  class ShellOpener final : public Opener {
   public:
    explicit ShellOpener(GtkShell& shell) : shell_(shell) {}
    Status open_url(std::string_view url) override { return launch(std::string(url)); }
    Status open_path(const std::filesystem::path& path) override {
      GFile* file = g_file_new_for_path(path.c_str());
      char* uri = g_file_get_uri(file);
      g_object_unref(file);
      Status done = launch(uri);
      g_free(uri);
      return done;
    }

   private:
    Status launch(std::string uri) {
      // Tests point this at a file so nothing real opens on their machine.
      if (const char* log = std::getenv("TESSALOOM_TEST_OPENER_LOG"); log && *log) {
        std::ofstream out(log, std::ios::app);
        out << uri << '\n';
        return out ? Status{} : Status(error("couldn't record the address"));
      }
      return shell_.on_main<Status>([uri]() -> Status {
        GError* err = nullptr;
        if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err)) {
          std::string text = err ? err->message : "the address couldn't be opened";
          if (err) g_error_free(err);
          return error(text);
        }
        return {};
      });
    }
    GtkShell& shell_;
  };

  GtkWindow* parent(const std::string& label) {
    WindowRec* rec = find(label);
    return rec ? GTK_WINDOW(rec->window) : nullptr;
  }

  ShellOptions options_;
  AppContext context_;
  std::set<std::string> services_;
  ManagedStates states_;
  CommandHandler command_handler_ = nullptr;
  WindowEventListener window_listener_ = nullptr;
  SetupHook setup_ = nullptr;
  std::thread::id main_thread_;
  WebKitWebContext* web_context_ = nullptr;
  std::map<std::string, std::unique_ptr<WindowRec>> windows_;
  int exit_code_ = 0;
  bool system_theme_saved_ = false;
  gboolean system_prefers_dark_ = FALSE;
  asio::io_context runtime_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> runtime_threads_;
  asio::thread_pool pool_{16};
  ShellDialogs dialogs_{*this};
  ShellOpener opener_{*this};
};

}  // namespace

ShellOptions parse_shell_options(int argc, char** argv) {
  ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  return options;
}

std::unique_ptr<ShellBuilder> make_gtk_shell(ShellOptions options) { return std::make_unique<GtkShell>(options); }

std::string webkit_version_text() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
}

}  // namespace tessaloom
