// Writing a whole file so that a failure never leaves it half written: the
// bytes go to a temporary file beside it, which is flushed and renamed over
// the target. The old file's permission bits are kept; a symbolic link is
// followed, so the file it points to is replaced and the link stays.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace tessaloom::transfer {

// Fails with the system's error text. When no temporary file can be made
// beside the target (a folder the user may not write to, holding a file they
// may), the bytes are written into the target directly instead.
Status replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tessaloom::transfer
