// Runs testing/fake-web-service.mjs as a child process for a test and ends
// it (only that process) when the handle goes.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "common/result.h"

namespace tessaloom::testing {

class FakeWebService {
 public:
  // Starts the service with `args` (see the script) and waits until it
  // listens; its base address is then `url()`, "http://127.0.0.1:PORT".
  static Result<std::unique_ptr<FakeWebService>> start(const std::vector<std::string>& args = {});
  ~FakeWebService();

  const std::string& url() const { return url_; }

 private:
  FakeWebService(pid_t pid, std::string url) : pid_(pid), url_(std::move(url)) {}
  pid_t pid_;
  std::string url_;
};

}  // namespace tessaloom::testing
