#include "shell/dialogs.h"

#include <fmt/format.h>

#include <mutex>

#include "platform/known_folders.h"

namespace tessaloom::shell {
namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      const std::string pattern = "*." + ext;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      // Patterns are case-sensitive; accept the upper-case spelling too.
      std::string upper = pattern;
      for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      gtk_file_filter_add_pattern(filter, upper.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Left to itself GTK opens a dialog in the program's working folder (or its
// recent files): a folder nobody chose. None of the app's dialogs names one.
void start_in_own_folder(GtkFileChooser* chooser) {
  const std::filesystem::path folder = platform::dialog_start_folder(std::nullopt);
  if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
}

// The file chooser's location field completes a typed path inline from the
// folder it names. When that folder can't be read (a path to a folder that
// isn't there), GTK drops the field's list of names but leaves inline
// completion on, and each further key has it look for a name in no list: one
// "gtk_tree_model_get_iter_first" assertion a key. Inline completion without
// a list can complete nothing, so it is turned off before the key reaches it;
// GTK turns it on again when a folder loads.
gboolean no_inline_completion_without_names(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  GObject* target = static_cast<GObject*>(g_value_get_object(&params[0]));
  if (!GTK_IS_ENTRY(target)) return TRUE;
  GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(target));
  if (completion && gtk_entry_completion_get_inline_completion(completion) &&
      !gtk_entry_completion_get_model(completion))
    gtk_entry_completion_set_inline_completion(completion, FALSE);
  return TRUE;  // stay installed
}

// The hook runs before the completion's own handler of each insertion.
void guard_location_field() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_type_default_interface_ref(GTK_TYPE_EDITABLE);
    g_signal_add_emission_hook(g_signal_lookup("insert-text", GTK_TYPE_EDITABLE), 0,
                               no_inline_completion_without_names, nullptr, nullptr);
  });
}

std::optional<std::filesystem::path> single_path(GtkFileChooser* chooser) {
  char* name = gtk_file_chooser_get_filename(chooser);
  if (!name) return std::nullopt;
  std::filesystem::path p(name);
  g_free(name);
  return p;
}

}  // namespace

std::optional<std::vector<std::filesystem::path>> run_open_dialog(GtkWindow* parent, const OpenFilesDialog& dialog) {
  guard_location_field();
  GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), parent,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, dialog.multiple);
  start_in_own_folder(chooser);
  add_filters(chooser, dialog.filters);
  std::optional<std::vector<std::filesystem::path>> picked;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    picked.emplace();
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) {
      picked->emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  g_object_unref(native);
  return picked;
}

std::optional<std::filesystem::path> run_save_dialog(GtkWindow* parent, const SaveFileDialog& dialog) {
  guard_location_field();
  GtkFileChooserNative* native = gtk_file_chooser_native_new(dialog.title.c_str(), parent,
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  start_in_own_folder(chooser);
  if (!dialog.suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, dialog.suggested_name.c_str());
  add_filters(chooser, dialog.filters);
  std::optional<std::filesystem::path> picked;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) picked = single_path(chooser);
  g_object_unref(native);
  return picked;
}

Result<std::optional<std::filesystem::path>> run_folder_dialog(GtkWindow* parent, const FolderDialog& dialog) {
  guard_location_field();
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      dialog.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  start_in_own_folder(GTK_FILE_CHOOSER(native));
  Result<std::optional<std::filesystem::path>> picked = std::optional<std::filesystem::path>();
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    auto* chooser = GTK_FILE_CHOOSER(native);
    if (auto path = single_path(chooser)) {
      picked = std::optional<std::filesystem::path>(std::move(*path));
    } else {
      // A location the portal offers without a local path: a choice was
      // made, so this is no cancel.
      char* uri = gtk_file_chooser_get_uri(chooser);
      picked = error(fmt::format("the chosen folder {} has no local path", uri ? uri : "(unnamed)"));
      g_free(uri);
    }
  }
  g_object_unref(native);
  return picked;
}

void show_message(GtkWindow* parent, const std::string& text) {
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                          "%s", text.c_str());
  g_signal_connect(box, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(box);
}

void ask_ok_cancel(GtkWindow* parent, const std::string& text, std::function<void(bool)> done) {
  struct Pending {
    std::function<void(bool)> done;
    void answer(bool ok) {
      if (!done) return;
      auto once = std::move(done);
      done = nullptr;
      once(ok);
    }
  };
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* box = gtk_message_dialog_new(parent, flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_OK_CANCEL, "%s",
                                          text.c_str());
  auto* pending = new Pending{std::move(done)};
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                     static_cast<Pending*>(data)->answer(response == GTK_RESPONSE_OK);
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   pending);
  // Destroyed without an answer (its parent went away): the page hears Cancel.
  g_signal_connect_data(
      box, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) { static_cast<Pending*>(data)->answer(false); }),
      pending, [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); }, G_CONNECT_AFTER);
  gtk_widget_show(box);
}

}  // namespace tessaloom::shell
