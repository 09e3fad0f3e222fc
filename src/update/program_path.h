// The path the running program was started by, where that tells its install
// apart from the file the kernel resolved.
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloom::update {

// `exe` is the resolved program (/proc/self/exe). A `bin` folder that is a
// link (to another disk, say) resolves the program out of its prefix, and
// with it out of reach of that prefix's install record. So the path it was
// started by (`argv0`, found on `path_list` when it names no folder, from
// `start_folder` when relative) is kept where it names the same file and is
// no link itself; otherwise `exe`.
std::filesystem::path program_path(const std::filesystem::path& exe, std::string_view argv0,
                                   const std::filesystem::path& start_folder, std::string_view path_list);

}  // namespace tessaloom::update
