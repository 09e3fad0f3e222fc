// Native file dialogs over a parent window (GtkFileChooserNative).
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "lib/app_handle.h"

namespace tessaloom::shell {

// Each runs the dialog on the calling (main) thread and answers the choice,
// or none when the user cancelled.
std::optional<std::vector<std::filesystem::path>> run_open_dialog(GtkWindow* parent, const OpenFilesDialog& dialog);
std::optional<std::filesystem::path> run_save_dialog(GtkWindow* parent, const SaveFileDialog& dialog);
std::optional<std::filesystem::path> run_folder_dialog(GtkWindow* parent, const FolderDialog& dialog);
void show_message(GtkWindow* parent, const std::string& text);
bool ask_ok_cancel(GtkWindow* parent, const std::string& text);

}  // namespace tessaloom::shell
