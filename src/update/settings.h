// Everything the update commands take from the build, as one value so that
// tests can point them at a fake service, a test key, a target in a
// temporary folder and shorter limits.
#pragma once

#include <chrono>
#include <cstdint>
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

// A build is tens of MB; the ceiling keeps a wrong or hostile host from
// filling the program's disk before the signature can refuse the file.
inline constexpr std::uint64_t kMaxDownload = 512ull * 1024 * 1024;
// Below this average, measured from the download's start once it has run
// a minute, the download has failed like one that stalls.
inline constexpr std::uint64_t kMinDownloadRate = 16 * 1024;  // bytes a second
inline constexpr std::chrono::milliseconds kDownloadRateAfter{60000};
// How long the update waits for an installer that holds its record before
// it leaves the program as it is.
inline constexpr std::chrono::milliseconds kRecordWait{10000};

struct UpdateSettings {
  std::string api_url;
  std::string pubkey;  // Base64 of a minisign `.pub` file
  std::chrono::milliseconds check_limit{20000};
  std::chrono::milliseconds connect_limit{20000};
  std::chrono::milliseconds stall_limit{30000};
  std::uint64_t max_download = kMaxDownload;
  std::uint64_t min_download_rate = kMinDownloadRate;
  std::chrono::milliseconds download_rate_after = kDownloadRateAfter;
  std::chrono::milliseconds record_wait = kRecordWait;
  bool loopback_http = false;
  // The executable to replace; none: the running one.
  std::optional<std::filesystem::path> target;
  StartRestarter start_restarter;
};

// The build's own: its web service, its key, its limits, the running
// executable and the real restarter.
UpdateSettings build_update_settings();

}  // namespace tessaloom::update
