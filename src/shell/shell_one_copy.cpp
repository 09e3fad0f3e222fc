// One copy per data folder, the shell's side: the claim made before
// anything of the app opens, the later starts' requests taken in the loop,
// the claim kept in place while the app runs, and the window a start that
// can't run shows.
#include <fmt/format.h>
#include <glib-unix.h>

#include <cstdlib>
#include <system_error>

#include "logs/log.h"
#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

Result<bool> GtkShell::claim_folder(const std::filesystem::path& data) {
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: a second copy on the folder, for the tests of what the
  // folder's other locks keep apart.
  if (const char* beside = std::getenv("TESSALOOM_TEST_SECOND_COPY"); beside && *beside) return true;
#endif
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return platform::folder_unusable(data, fmt::format("can't create it: {}", ec.message()));
  auto way = platform::ClaimLock::folder;
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: the claim a folder that can't be locked (NFS) gets,
  // on a file system that can lock it.
  if (const char* on_file = std::getenv("TESSALOOM_TEST_CLAIM_ON_LOCK_FILE"); on_file && *on_file) {
    way = platform::ClaimLock::lock_file;
  }
#endif
  auto claim = platform::claim_data_folder(data, kShowPatience, way);
  if (!claim) return claim.error();
  if (!*claim) return false;
  claim_ = std::move(*claim);
  // Read in the loop only, once the main window is there.
  watch_show_requests();
  claim_check_ = g_timeout_add(static_cast<guint>(kClaimCheckPace.count()), &GtkShell::on_claim_check, this);
  return true;
}

// A clean-up of lock files, or a sync or restore tool, may remove or
// replace the pipe (later starts could no longer ask this copy to come
// forward), the lock file where that holds the claim, or the folder itself.
gboolean GtkShell::on_claim_check(gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  if (platform::claim_in_place(*self->claim_)) return G_SOURCE_CONTINUE;
  // The pipe's reading end may change under the watch.
  if (self->show_watch_) g_source_remove(self->show_watch_);
  self->show_watch_ = 0;
  auto put = platform::put_claim_back(*self->claim_);
  if (!self->show_rest_) self->watch_show_requests();
  if (!put) {
    // Tried again at every check, and said once.
    if (put.error().text != self->claim_trouble_) logs::warn(kShellTarget, put.error().text);
    self->claim_trouble_ = put.error().text;
  } else {
    if (!put->empty()) logs::warn(kShellTarget, *put);
    self->claim_trouble_.clear();
  }
  return G_SOURCE_CONTINUE;
}

void GtkShell::watch_show_requests() {
  show_watch_ = g_unix_fd_add(claim_->pipe_fd(), G_IO_IN, &GtkShell::on_show_request, this);
}

gboolean GtkShell::on_show_request(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  if (!platform::take_show_requests(*self->claim_)) return G_SOURCE_CONTINUE;
  if (self->find("main") && self->bring_forward("main") && !self->show_burst_) {
    logs::info(kShellTarget, "another start brought the main window forward");
  }
  // At most one request a pace: the watch rests meanwhile, so a program
  // that keeps writing waits on a full pipe instead of keeping the loop
  // busy and the window jumping forward.
  self->show_watch_ = 0;
  self->show_rest_ = g_timeout_add(static_cast<guint>(kShowPace.count()), &GtkShell::on_show_rest_over, self);
  return G_SOURCE_REMOVE;
}

gboolean GtkShell::on_show_rest_over(gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  self->show_rest_ = 0;
  // What came during the rest belongs to the same burst: acted on, not
  // logged again.
  self->show_burst_ = platform::show_request_waiting(*self->claim_);
  self->watch_show_requests();
  return G_SOURCE_REMOVE;
}

void GtkShell::show_start_failure(const std::string& text) {
#ifdef TESSALOOM_TEST_SEAMS
  // Test build only: a start driven by WebKitWebDriver has nobody to close
  // the window, and the driver reports the start's end and standard error
  // only once it has ended.
  if (options_.automation) return;
#endif
  // A start from the desktop's menu has no terminal for standard error.
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", text.c_str());
  const std::string title(kStartFailureTitle);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // A message window is named for its kind ("Error") otherwise: a screen
  // reader says what the title says.
  atk_object_set_name(gtk_widget_get_accessible(dialog), title.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace tessaloom::shell
