#include "screenshot/read_picked_screenshot.h"

#include <cerrno>
#include <system_error>

#include "common/read_at_most.h"
#include "screenshot/limits.h"

namespace tessaloom::screenshot {

Result<Bytes> read_picked_screenshot(const std::filesystem::path& path, const ToAvif& to_avif) {
  // Measuring the file and then reading "all of it" would wait for ever on
  // a FIFO and never end on /dev/zero or a file that keeps growing: read on
  // the opened handle, one byte past the limit, and refuse that byte.
  auto bytes = read_at_most(path, kLargestInput + 1);
  if (!bytes) {
    const std::string& text = bytes.error().text;
    if (text == kNotARegularFile || text == std::generic_category().message(EISDIR)) {
      return error(std::string(kUnreadable));
    }
    return bytes.error();
  }
  if (bytes->size() > kLargestInput) return error(std::string(kUnreadable));
  return to_avif({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

}  // namespace tessaloom::screenshot
