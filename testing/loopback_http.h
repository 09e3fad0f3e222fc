// Talking to listeners on 127.0.0.1 the way a browser would, for tests:
// raw connections that send exactly the bytes a test chooses, a small
// blocking HTTP/1.1 client, and a "browser" that follows redirects.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/result.h"

namespace tessaloom::testing {

class RawConnection {
 public:
  // Connects to 127.0.0.1:`port`; none when nothing listens there.
  static std::optional<RawConnection> open(std::uint16_t port);
  RawConnection(RawConnection&& other) noexcept;
  RawConnection& operator=(RawConnection&& other) noexcept;
  ~RawConnection();

  bool send(std::string_view bytes);
  void shutdown_send();

  struct Received {
    std::string bytes;
    bool closed = false;  // the peer ended the connection (else the time ran out)
  };
  // Reads until the peer closes or `timeout` passes.
  Received read_all(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  explicit RawConnection(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// One request to an http://127.0.0.1:port/... address; the connection is
// closed after the answer.
Result<HttpReply> http_request(std::string_view method, std::string_view url,
                               const std::vector<std::pair<std::string, std::string>>& headers = {},
                               std::string_view body = {});

// The port of an http://127.0.0.1:port/... address, or 0.
std::uint16_t loopback_port(std::string_view url);
// The value of query key `key` in `url`, form-decoded, or none.
std::optional<std::string> query_value(std::string_view url, std::string_view key);

// A browser for loopback addresses: visits an address on a thread of its
// own, following redirects, and keeps what each hop answered.
class LoopbackBrowser {
 public:
  ~LoopbackBrowser();
  void visit(std::string url);  // returns at once
  void join();                  // waits for every visit to end

  struct Hop {
    std::string url;
    Result<HttpReply> reply;
  };
  std::vector<Hop> hops();

 private:
  std::mutex mutex_;
  std::vector<Hop> hops_;
  std::vector<std::thread> visits_;
};

}  // namespace tessaloom::testing
