// The opener: addresses and folders go to the desktop's default handler
// through GIO, never through a shell string.
#include <cstdlib>
#include <fstream>

#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

Status GtkShell::ShellOpener::open_url(std::string_view url) { return launch(std::string(url)); }

Status GtkShell::ShellOpener::open_path(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  g_object_unref(file);
  Status done = launch(uri);
  g_free(uri);
  return done;
}

Status GtkShell::ShellOpener::launch(std::string uri) {
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: tests point this at a file so nothing real opens on
  // their machine. It writes every address whole, sign-in state and
  // challenge included, so no other build has it.
  if (const char* log = std::getenv("TESSALOOM_TEST_OPENER_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app);
    out << uri << '\n';
    return out ? Status{} : Status(error("couldn't record the address"));
  }
#endif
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

}  // namespace tessaloom::shell
