// The native file dialogs as the back end asks for them: run on the main
// thread, over the asking window.
#include "shell/dialogs.h"
#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

std::optional<std::vector<std::filesystem::path>> GtkShell::ShellDialogs::pick_files(const OpenFilesDialog& d) {
  return shell_.on_main<std::optional<std::vector<std::filesystem::path>>>(
      [this, d] { return run_open_dialog(shell_.parent(d.parent_label), d); });
}

std::optional<std::filesystem::path> GtkShell::ShellDialogs::save_file(const SaveFileDialog& d) {
  return shell_.on_main<std::optional<std::filesystem::path>>(
      [this, d] { return run_save_dialog(shell_.parent(d.parent_label), d); });
}

Result<std::optional<std::filesystem::path>> GtkShell::ShellDialogs::pick_folder(const FolderDialog& d) {
  return shell_.on_main<Result<std::optional<std::filesystem::path>>>(
      [this, d] { return run_folder_dialog(shell_.parent(d.parent_label), d); });
}

}  // namespace tessaloom::shell
