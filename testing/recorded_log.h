// Catches the log lines written while it lives, for tests that check them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "logs/log.h"

namespace tessaloom::testing {

struct LogLine {
  logs::Level level;
  std::string target;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

class RecordedLog {
 public:
  RecordedLog() {
    logs::install_output([this](logs::Level level, std::string_view target, std::string_view message) {
      std::lock_guard lock(mutex_);
      // The views are copied into strings, since the test reads them after this call has returned.
      lines_.push_back({level, std::string(target), std::string(message)});
    });
  }
  // The callback holds `this`, so it is replaced before the members go.
  ~RecordedLog() { logs::install_output(nullptr); }
  RecordedLog(const RecordedLog&) = delete;
  RecordedLog& operator=(const RecordedLog&) = delete;

  // A copy made under the lock, so other threads may go on logging meanwhile.
  std::vector<LogLine> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace tessaloom::testing
