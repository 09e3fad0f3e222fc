// Collects the lines written through the logger while it lives, so a test
// can look at what was logged; the output goes back to none afterwards.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "logs/log.h"

namespace tessaloom::testing {

struct LoggedLine {
  logs::Level level;
  std::string target;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LoggedLine> lines();
  // How many lines carry exactly this message.
  std::size_t count(const std::string& message);

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<LoggedLine> lines;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace tessaloom::testing
