/*
 * Installs a log output that appends to a list guarded by a mutex; the callback shares ownership
 * of that list, so it doesn't depend on the capture object's lifetime.
 */
#include "testing/log_capture.h"

namespace tessaloom::testing {

LogCapture::LogCapture() {
  logs::install_output([shared = shared_](logs::Level level, std::string_view target, std::string_view message) {
    std::lock_guard lock(shared->mutex);
    shared->lines.push_back({level, std::string(target), std::string(message)});
  });
}

LogCapture::~LogCapture() { logs::install_output(nullptr); }

std::vector<LoggedLine> LogCapture::lines() {
  // Held while the list is copied for the caller.
  std::lock_guard lock(shared_->mutex);
  return shared_->lines;
}

std::size_t LogCapture::count(const std::string& message) {
  std::lock_guard lock(shared_->mutex);
  std::size_t n = 0;
  for (const auto& line : shared_->lines) n += line.message == message;
  return n;
}

}  // namespace tessaloom::testing
