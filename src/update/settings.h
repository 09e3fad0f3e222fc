// Everything the update commands take from the build, as one value so that
// tests can point them at a fake service, a test key, a target in a
// temporary folder and shorter limits.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace tessaloom::update {

// Started before the new build is moved into place; `go` lets it start the
// target once this process has ended, and dropping it without `go` ends it.
struct Restarter {
  std::function<Status()> go;
};
using StartRestarter = std::function<Result<Restarter>(const std::filesystem::path& target)>;

struct UpdateSettings {
  std::string api_url;
  std::string pubkey;  // Base64 of a minisign `.pub` file
  std::chrono::milliseconds check_limit{20000};
  std::chrono::milliseconds connect_limit{20000};
  std::chrono::milliseconds stall_limit{30000};
  bool loopback_http = false;
  // The executable to replace; none: the running one.
  std::optional<std::filesystem::path> target;
  StartRestarter start_restarter;
};

// The build's own: its web service, its key, the Part's limits, the running
// executable and the real restarter.
UpdateSettings build_update_settings();

}  // namespace tessaloom::update
