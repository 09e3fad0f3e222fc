/*
 * Starts the picture library once per process and turns its error buffer into one line of text.
 * The outcome of the first start is kept: after a failure, later calls answer the same text
 * without trying again.
 */
#include "screenshot/vips_session.h"

#include <mutex>

#include "screenshot/spare_memory.h"

namespace tessaloom::screenshot {

Status start_vips() {
  static std::once_flag once;
  static bool started = false;
  static std::string failure;
  std::call_once(once, [] {
    if (const std::string& missing = load_vips_calls(); !missing.empty()) {
      failure = missing;
      return;
    }
    if (vips_calls().init("tessaloom") != 0) {
      failure = vips_failure("the picture library couldn't start");
      return;
    }
    vips_calls().cache_set_max(0);
    stop_heap_thresholds_growing();
    started = true;
  });
  if (!started) return error(failure);
  return {};
}

std::string vips_failure(std::string_view fallback) {
  // This pointer is still null if loading failed before its lookup, and then only the fallback can
  // be given.
  if (!vips_calls().error_buffer_copy) return std::string(fallback);
  char* copy = vips_calls().error_buffer_copy();
  std::string text = copy ? copy : "";
  g_free(copy);
  // The library ends every message with a newline and may hold several.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Newlines inside the text become spaces, so "a\nb\n" ends up as "a b".
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text.empty() ? std::string(fallback) : text;
}

}  // namespace tessaloom::screenshot
