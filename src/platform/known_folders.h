// The user's own folders, as the desktop names them.
#pragma once

#include <filesystem>
#include <optional>

namespace tessaloom::platform {

// Where a file dialog opens when its caller gives no folder: the user's
// documents folder when it is set and exists, else the home folder; never
// the program's working folder, which under a developer's run is the
// source tree. `documents` and `home` are as GLib reports them (null or
// empty when unknown).
std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& given, const char* documents,
                                          const char* home);

// The same, with this session's documents folder (XDG_DOCUMENTS_DIR of
// user-dirs.dirs) and home folder.
std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& given);

}  // namespace tessaloom::platform
