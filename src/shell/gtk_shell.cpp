// The GTK shell: its start (the web context, the asset scheme, the runtime's
// threads, the first window and setup), its threads and its folders. The
// rest of the class lives beside it by concern (see gtk_shell_class.h).
#include "shell/gtk_shell.h"

#include <fmt/format.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "logs/log.h"
#include "shell/app_icon.h"
#include "shell/display_lost.h"
#include "shell/gtk_shell_class.h"

namespace tessaloom {
namespace shell {

namespace {

// WebKit paints page tiles on worker threads, each with a GL context of its
// own that keeps its own buffers and compiled shaders (with software GL,
// some 15 MB of the web process a thread); the app's pages are small enough
// for one. Set before the web processes start, since they inherit it; a
// value the user set wins.
void paint_on_one_thread() { setenv("WEBKIT_SKIA_GPU_PAINTING_THREADS", "1", 0); }

}  // namespace

Result<Built> GtkShell::build(AppContext context) {
  context_ = std::move(context);
  main_thread_ = std::this_thread::get_id();
  auto data = data_dir();
  if (!data) return data.error();
  // Before anything of the app is opened: a second copy would write the same
  // levels and settings over the first's.
  if (auto claimed = claim_folder(*data); !claimed) {
    return claimed.error();
  } else if (!*claimed) {
    return Built::handed_over;
  }
  paint_on_one_thread();
  if (!gtk_init_check(nullptr, nullptr)) return error("can't open the display");
  // A logout, a shutdown, kill or Ctrl+C end the app as closing its window
  // does: the loop returns and the end that follows it runs (the levels
  // closed and checkpointed). Signals that come before the loop runs wait
  // for it. A lost X display runs the same end without the loop.
  watch_for_a_lost_display();
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    end_signal_watches_.push_back(g_unix_signal_add(signal, &GtkShell::on_end_signal, this));
  }
  // Before the first window, so none is ever shown without it.
  icon_warning_ = set_default_window_icon(app_icon_images());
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
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: a release build that let WebDriver in could be driven,
  // its commands included, by anything on the machine.
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(&GtkShell::on_automation_started), this);
  }
#endif
  for (int i = 0; i < 2; ++i) runtime_threads_.emplace_back([this] { runtime_.run(); });
  return Built::ready;
}

int GtkShell::run_loop() {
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
  // Setup has set the log up by now; the windows go on without an icon.
  if (icon_warning_) logs::warn(kShellTarget, *icon_warning_);
  if (claim_ && claim_->mended()) logs::warn(kShellTarget, *claim_->mended());
  gtk_main();
  return exit_code_;
}

gboolean GtkShell::on_end_signal(gpointer data) {
  logs::info(kShellTarget, "a signal to end came: the app ends as when its window closes");
  static_cast<GtkShell*>(data)->exit(0);
  return G_SOURCE_CONTINUE;
}

void GtkShell::exit(int code) {
  exit_code_ = code;
  post([] { gtk_main_quit(); });
}

Result<std::filesystem::path> GtkShell::data_dir() {
  const char* base = g_get_user_data_dir();
  if (!base || !*base) return error("the user's data folder is unknown");
  return std::filesystem::path(base) / std::string(context_.identifier.empty() ? "com.tessaloom.desktop"
                                                                                : context_.identifier);
}

Result<std::filesystem::path> GtkShell::log_dir() {
  auto data = data_dir();
  if (!data) return data;
  return *data / "logs";
}

void GtkShell::post(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkShell::run_soon(std::function<void()> work) {
  if (on_main_thread()) {
    work();
  } else {
    post(std::move(work));
  }
}

#ifdef TESSALOOM_TEST_SEAMS
WebKitWebView* GtkShell::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  auto* rec = self->find("main");
  return rec ? rec->view : nullptr;
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "tessaloom");
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_create_web_view), data);
}
#endif

}  // namespace shell

ShellOptions parse_shell_options(int argc, char** argv) {
  ShellOptions options;
#ifdef TESSALOOM_TEST_SEAMS
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
#else
  (void)argc;
  (void)argv;
#endif
  return options;
}

std::unique_ptr<ShellBuilder> make_gtk_shell(ShellOptions options) {
  return std::make_unique<shell::GtkShell>(options);
}

std::string webkit_version_text() {
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(), webkit_get_micro_version());
}

}  // namespace tessaloom
