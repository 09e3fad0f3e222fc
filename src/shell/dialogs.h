// Native file dialogs over a parent window (GtkFileChooserNative).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "lib/app_handle.h"

namespace tessaloom::shell {

// Each runs the dialog on the calling (main) thread and answers the choice,
// or none when the user cancelled.
std::optional<std::vector<std::filesystem::path>> run_open_dialog(GtkWindow* parent, const OpenFilesDialog& dialog);
std::optional<std::filesystem::path> run_save_dialog(GtkWindow* parent, const SaveFileDialog& dialog);
// A chosen folder without a local path fails with the dialog's text.
Result<std::optional<std::filesystem::path>> run_folder_dialog(GtkWindow* parent, const FolderDialog& dialog);
// Shows a message box and returns at once.
void show_message(GtkWindow* parent, const std::string& text);
// Shows an OK/Cancel box and returns at once; `done` gets true for OK, once,
// later on the main thread. A box whose parent window goes away first
// answers false. (No nested main loop: the window it was asked over may be
// destroyed while it is open.)
void ask_ok_cancel(GtkWindow* parent, const std::string& text, std::function<void(bool)> done);

}  // namespace tessaloom::shell
