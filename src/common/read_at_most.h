// Reading a file the user picked, bounded: whatever the file claims to be,
// no more than a given number of bytes is read and nothing waits for ever.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom {

// The failure text for a path that opens but is no regular file (a FIFO, a
// device, a socket).
inline constexpr std::string_view kNotARegularFile = "not a regular file";

// At most `limit` bytes of a regular file. Opened without blocking, so a FIFO
// with no writer can't hold the thread; the check is made on the opened
// handle, so the file can't be swapped between the check and the read. A
// directory fails with the system's text, anything else that is no regular
// file with kNotARegularFile; other failures carry the system's text. Ask for
// one byte more than you accept to tell a file of exactly the limit from a
// longer one.
Result<std::string> read_at_most(const std::filesystem::path& path, std::size_t limit);

}  // namespace tessaloom
