/*
 * The one-argument overload passes GLib's answers to the three-argument one, which returns the
 * first candidate that qualifies.
 */
#include "platform/known_folders.h"

#include <glib.h>

#include <system_error>

namespace tessaloom::platform {

std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& given, const char* documents,
                                          const char* home) {
  // Returned without a look at the disk.
  if (given && !given->empty()) return *given;
  if (documents && *documents) {
    // With an error code, a failed look answers false instead of throwing, so home is used.
    std::error_code failed;
    if (std::filesystem::is_directory(documents, failed)) return documents;
  }
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& given) {
  return dialog_start_folder(given, g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
}

}  // namespace tessaloom::platform
