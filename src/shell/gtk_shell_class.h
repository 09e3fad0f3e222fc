// The GTK shell's one class, shared by the files that implement it by
// concern: gtk_shell.cpp (start, threads, folders), shell_windows.cpp
// (windows and their signals), shell_scheme.cpp (the asset scheme and the
// command transport), shell_events.cpp (events and channel messages to
// pages), shell_one_copy.cpp (one copy per data folder),
// shell_key_marks.cpp (marks behind the keys a view was handed),
// shell_opener.cpp and shell_dialogs.cpp (the services); display_lost.cpp
// ends the app when its X display goes away. Only the
// shell's own files include it.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/permissions.h"
#include "platform/one_copy.h"
#include "shell/display_lost.h"
#include "shell/gtk_shell.h"

namespace tessaloom::shell {

inline constexpr std::string_view kScheme = "tessaloom";
inline constexpr std::string_view kOrigin = "tessaloom://localhost";
inline constexpr std::string_view kIpcPrefix = "/__ipc/";
// The header every call of the bridge carries (bridge.js); no form or
// navigation can send it.
inline constexpr std::string_view kBridgeHeader = "X-Tessaloom-Bridge";
inline constexpr std::string_view kShellTarget = "tessaloom_lib::shell";
// A request body past this is refused before it is read into memory.
inline constexpr gsize kMaxRequestBody = 256u << 20;
// The event a page listens to when it wants to decide its window's close itself.
inline constexpr std::string_view kCloseRequestedEvent = "window-close-requested";
// How long a second start waits for the copy that runs to take its request.
inline constexpr std::chrono::milliseconds kShowPatience{5000};
// The copy that runs acts on one later start's request at most this often.
inline constexpr std::chrono::milliseconds kShowPace{1000};
// How often the copy that runs looks that its claim's files are still its
// own: well inside a later start's patience.
inline constexpr std::chrono::milliseconds kClaimCheckPace{1000};
// The title of the window a start that can't run shows.
inline constexpr std::string_view kStartFailureTitle = "Tessaloom can't start";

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
  std::uint32_t key_mark = 0;  // the number of the last key mark queued to the view
  bool destroying = false;
};

class GtkShell;

struct ViewTag {
  GtkShell* shell;
  std::string label;
};

// The host and the still encoded path of an address, as the scheme handler
// reads them.
struct Address {
  std::string host;
  std::string path;
};

class GtkShell final : public ShellBuilder, public AppHandle {
 public:
  explicit GtkShell(ShellOptions options) : options_(options), work_(asio::make_work_guard(runtime_)) {}
  ~GtkShell() override {
    if (show_watch_) g_source_remove(show_watch_);
    if (show_rest_) g_source_remove(show_rest_);
    if (claim_check_) g_source_remove(claim_check_);
    for (const guint watch : end_signal_watches_) g_source_remove(watch);
  }

  // ---- ShellBuilder ------------------------------------------------------
  void register_service(std::string_view name) override { services_.insert(std::string(name)); }
  ManagedStates& states() override { return states_; }
  void set_command_handler(CommandHandler handler) override { command_handler_ = handler; }
  void add_window_event_listener(WindowEventListener listener) override { window_listener_ = listener; }
  void set_setup(SetupHook hook) override { setup_ = hook; }
  void set_sudden_end(std::function<void()> end) override { set_end_for_a_lost_display(std::move(end)); }
  Result<Built> build(AppContext context) override;
  void show_start_failure(const std::string& text) override;
  int run_loop() override;

  // ---- AppHandle: events and channels (shell_events.cpp) -----------------
  Status emit_all(std::string_view event, const Json& payload) override;
  Status emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  Status channel_send(const Channel& channel, const Json& data) override;
  Status channel_send_bytes(const Channel& channel, Bytes data) override;

  // ---- AppHandle: windows (shell_windows.cpp) ----------------------------
  std::vector<std::string> window_labels() override;
  Status create_window(const WindowSpec& spec) override;
  Status request_close(std::string_view label) override;
  Status destroy_window(std::string_view label) override;
  Status set_title(std::string_view label, std::string_view title) override;
  Status bring_forward(std::string_view label) override;
  Result<std::optional<MonitorInfo>> current_monitor(std::string_view label) override;
  Result<std::optional<MonitorInfo>> primary_monitor() override;

  // ---- AppHandle: the rest -----------------------------------------------
  void exit(int code) override;
  void run_on_main(std::function<void()> work) override { post(std::move(work)); }
  Result<std::filesystem::path> data_dir() override;
  Result<std::filesystem::path> log_dir() override;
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
  void post(std::function<void()> work);

  // On the main thread at once (so a main-thread command's messages precede
  // its answer), from any other thread in posting order.
  void run_soon(std::function<void()> work);

  template <class R, class F>
  R on_main(F work) {
    if (on_main_thread()) return work();
    auto promise = std::make_shared<std::promise<R>>();
    auto answer = promise->get_future();
    post([promise, work = std::move(work)]() mutable { promise->set_value(work()); });
    return answer.get();
  }

  bool window_may(const WindowRec& rec, std::string_view command) const {
    return permission_allows(context_.permissions, command, rec.label, rec.label, true);
  }

  WindowRec* find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
  }

  static WindowRec* rec_of(ViewTag* tag) { return tag->shell->find(tag->label); }

  // ---- one copy per data folder (shell_one_copy.cpp) -----------------------
  // True when this process holds the folder; false when the copy that does
  // has been asked to show its main window.
  Result<bool> claim_folder(const std::filesystem::path& data);
  void watch_show_requests();
  static gboolean on_show_request(gint fd, GIOCondition condition, gpointer data);
  static gboolean on_show_rest_over(gpointer data);
  static gboolean on_claim_check(gpointer data);

  // ---- the end (gtk_shell.cpp) ---------------------------------------------
  static gboolean on_end_signal(gpointer data);

  // ---- automation, test build only (gtk_shell.cpp) -------------------------
#ifdef TESSALOOM_TEST_SEAMS
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
#endif

  // ---- key marks (shell_key_marks.cpp) --------------------------------------
  // Queues a mark behind the keys the view was handed and answers its
  // number; none while the view can take no key.
  std::optional<std::uint32_t> queue_key_mark(WindowRec& rec);

  // ---- messages to pages (shell_events.cpp) --------------------------------
  void send_message(WindowRec& rec, const Json& message);
  void page_ready(WindowRec& rec);

  // ---- windows (shell_windows.cpp) -----------------------------------------
  WebKitUserContentManager* content_manager_for(const std::string& label);
  Status create_window_now(const WindowSpec& spec);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  // window.close() in a page: the page asking its own window to close, so it
  // passes the same permission as "plugin:window|close". The main window
  // closes only through its close flow (editors are asked first); an
  // editor's is its close button, which its page may hold back.
  static void on_view_close(WebKitWebView*, gpointer data);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  // GTK's dark preference is process-wide: it drives prefers-color-scheme in
  // every web view, so a window's theme choice applies to the application.
  void apply_theme(const std::string& theme);
  GtkWindow* parent(const std::string& label);

  // ---- the scheme: assets and commands (shell_scheme.cpp) ------------------
  static std::optional<Address> parse_address(const char* text);
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  static void finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, const Bytes& body,
                     const std::vector<std::pair<std::string, std::string>>& extra = {});
  static void fail(WebKitURISchemeRequest* request, const std::string& text);
  static Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
  static std::optional<Bytes> read_body(WebKitURISchemeRequest* request);
  static std::optional<std::string> find_header(WebKitURISchemeRequest* request, const char* name);
  static std::string header(WebKitURISchemeRequest* request, const char* name);
  void handle_scheme_request(WebKitURISchemeRequest* request);
  WindowRec* caller_of(WebKitURISchemeRequest* request);
  void answer(WebKitURISchemeRequest* request, const std::string& label, Result<Answer> result);
  void handle_ipc(WebKitURISchemeRequest* request, const std::string& encoded_name);
  void open_link(WebKitURISchemeRequest* request, WindowRec& rec, const Bytes& body);
  void handle_plugin(WebKitURISchemeRequest* request, WindowRec& rec, const std::string& name, const Bytes& body);

  // ---- services (shell_dialogs.cpp, shell_opener.cpp) ----------------------
  class ShellDialogs final : public Dialogs {
   public:
    explicit ShellDialogs(GtkShell& shell) : shell_(shell) {}
    std::optional<std::vector<std::filesystem::path>> pick_files(const OpenFilesDialog& d) override;
    std::optional<std::filesystem::path> save_file(const SaveFileDialog& d) override;
    Result<std::optional<std::filesystem::path>> pick_folder(const FolderDialog& d) override;

   private:
    GtkShell& shell_;
  };

  class ShellOpener final : public Opener {
   public:
    explicit ShellOpener(GtkShell& shell) : shell_(shell) {}
    Status open_url(std::string_view url) override;
    Status open_path(const std::filesystem::path& path) override;

   private:
    Status launch(std::string uri);
    GtkShell& shell_;
  };

  ShellOptions options_;
  AppContext context_;
  std::optional<platform::FolderClaim> claim_;
  guint show_watch_ = 0;  // the loop's watch on the claim's pipe, while it isn't resting
  guint show_rest_ = 0;   // the timer that ends the watch's rest
  bool show_burst_ = false;  // the requests waiting continue the last burst
  guint claim_check_ = 0;    // the timer that keeps the claim in place
  std::string claim_trouble_;  // what the last check couldn't put back, said once
  std::vector<guint> end_signal_watches_;  // SIGTERM, SIGHUP and SIGINT
  // Why the windows have no icon of the app's, logged once the log is set up.
  std::optional<std::string> icon_warning_;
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

}  // namespace tessaloom::shell
