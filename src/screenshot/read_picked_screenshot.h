// A picture file the user picked, read with a bound and encoded.
#pragma once

#include <filesystem>

#include "common/result.h"
#include "lib/app_handle.h"
#include "screenshot/screenshot_to_avif.h"

namespace tessaloom::screenshot {

// Blocking. Reads at most kLargestInput bytes of a regular file: a larger
// file, or anything that isn't a regular file (a FIFO, a device, a folder), answers
// kUnreadable; a file that can't be opened or read answers the system's
// text. Then `to_avif` of the bytes.
Result<Bytes> read_picked_screenshot(const std::filesystem::path& path, const ToAvif& to_avif = screenshot_to_avif);

}  // namespace tessaloom::screenshot
