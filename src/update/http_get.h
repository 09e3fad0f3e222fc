// One GET through libcurl with the updater's limits and redirect rules.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "common/result.h"

namespace tessaloom::update {

struct HttpLimits {
  std::chrono::milliseconds whole{0};  // zero: no limit on the whole request
  std::chrono::milliseconds connect{20000};
  std::chrono::milliseconds stall{30000};  // the longest wait for more data
  // Once the request has run `rate_after`, the body must have come at
  // `min_rate` bytes per second on average since the start; zero: no floor.
  std::chrono::milliseconds rate_after{0};
  std::uint64_t min_rate = 0;
};

struct HttpGet {
  std::string url;
  std::string accept;
  HttpLimits limits;
  // A test build's fake service speaks http on 127.0.0.1; nothing else may.
  bool loopback_http = false;
  // Receives the body piece by piece once a 2xx status has arrived, with the
  // size the Content-Length header announced (none when it is missing);
  // answering false stops the transfer. Without it the body is collected.
  std::function<bool(std::span<const std::uint8_t>, std::optional<std::uint64_t>)> on_piece;
  // The most body either way: an announced Content-Length above it fails
  // before the first piece, and a body that grows past it fails there.
  std::uint64_t max_body = 1 << 20;
  std::size_t buffer_size = 0;  // zero: libcurl's own
};

struct HttpAnswer {
  long status = 0;
  std::string body;  // when collected
  std::uint64_t received = 0;
};

// Every error is the HTTP client's (a download failure). With `on_piece` set
// a non-2xx status fails with "Download request failed with status: {}".
Result<HttpAnswer> http_get(const HttpGet& request);

}  // namespace tessaloom::update
