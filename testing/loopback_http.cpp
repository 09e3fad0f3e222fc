#include "testing/loopback_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "browser_sign_in/callback_return.h"

namespace tessaloom::testing {
namespace {

// Checked before each read, so a reply may pass it by up to 4095 bytes; read_all then returns with
// `closed` still false.
constexpr std::size_t kMaxReply = 16 * 1024 * 1024;

std::string lower(std::string s) {
  // Takes unsigned char because tolower is undefined for negative values other than EOF.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct Address {
  std::uint16_t port = 0;
  std::string target;  // path and query
};

std::optional<Address> parse_loopback(std::string_view url) {
  constexpr std::string_view prefix = "http://127.0.0.1:";
  if (!url.starts_with(prefix)) return std::nullopt;
  url.remove_prefix(prefix.size());
  unsigned port = 0;
  auto [end, ec] = std::from_chars(url.data(), url.data() + url.size(), port);
  if (ec != std::errc() || port == 0 || port > 65535) return std::nullopt;
  std::string_view rest(end, url.data() + url.size() - end);
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (rest.empty()) rest = "/";
  // Refuses leftovers after the port, such as "8080abc", and also a query without a path.
  if (rest.front() != '/') return std::nullopt;
  return Address{static_cast<std::uint16_t>(port), std::string(rest)};
}

Result<HttpReply> parse_reply(const std::string& raw) {
  const auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return error("no complete answer: " + raw.substr(0, 200));
  std::string_view head(raw.data(), head_end);
  HttpReply reply;
  const auto first_end = head.find("\r\n");
  std::string_view status_line = head.substr(0, first_end);
  // Nine characters of prefix and three of status code make the 12 that the next step reads.
  if (!status_line.starts_with("HTTP/1.1 ") || status_line.size() < 12) return error("bad status line");
  std::from_chars(status_line.data() + 9, status_line.data() + 12, reply.status);
  std::string_view rest = first_end == std::string_view::npos ? std::string_view() : head.substr(first_end + 2);
  while (!rest.empty()) {
    const auto line_end = rest.find("\r\n");
    std::string_view line = rest.substr(0, line_end);
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 2);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // Names are stored in lower case, so look them up that way; of repeated headers the last one
    // wins.
    reply.headers[lower(std::string(line.substr(0, colon)))] = std::string(value);
  }
  reply.body = raw.substr(head_end + 4);
  // A body shorter than announced is an error and extra bytes are cut: with a length of 5, 7
  // received bytes become 5. Without this header, everything after the head is the body.
  if (auto length = reply.headers.find("content-length"); length != reply.headers.end()) {
    std::size_t n = 0;
    std::from_chars(length->second.data(), length->second.data() + length->second.size(), n);
    if (reply.body.size() < n) return error("answer shorter than its Content-Length");
    reply.body.resize(n);
  }
  return reply;
}

}  // namespace

std::optional<RawConnection> RawConnection::open(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return RawConnection(fd);
}

// -1 marks a connection that no longer owns a descriptor, so the destructor won't close it twice.
RawConnection::RawConnection(RawConnection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RawConnection& RawConnection::operator=(RawConnection&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into a false result instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes only the sending side: the peer sees the end of input, while its answer can still be
// read.
void RawConnection::shutdown_send() { ::shutdown(fd_, SHUT_WR); }

RawConnection::Received RawConnection::read_all(std::chrono::milliseconds timeout) {
  Received received;
  // One deadline for the whole read, so a peer that trickles bytes can't extend it.
  const auto until = std::chrono::steady_clock::now() + timeout;
  char piece[4096];
  while (received.bytes.size() < kMaxReply) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return received;
    pollfd p{fd_, POLLIN, 0};
    // A timeout or a failed poll returns what has arrived, with `closed` left false.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return received;
    const ssize_t n = ::recv(fd_, piece, sizeof piece, 0);
    // A receive error, such as a reset, counts as closed just like an orderly end.
    if (n <= 0) {
      received.closed = true;
      return received;
    }
    received.bytes.append(piece, static_cast<std::size_t>(n));
  }
  return received;
}

Result<HttpReply> http_request(std::string_view method, std::string_view url,
                               const std::vector<std::pair<std::string, std::string>>& headers,
                               std::string_view body) {
  auto address = parse_loopback(url);
  if (!address) return error("not a loopback address: " + std::string(url));
  auto connection = RawConnection::open(address->port);
  if (!connection) return error("connection refused");
  std::string request = std::string(method) + " " + address->target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                        std::to_string(address->port) + "\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  // POST and PUT announce a length of 0 even without a body, so the server needn't guess whether
  // one follows.
  if (!body.empty() || method == "POST" || method == "PUT") {
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  request += "\r\n";
  request += body;
  if (!connection->send(request)) return error("sending failed");
  auto received = connection->read_all();
  // After a timeout a reply with a complete head is still parsed; parse_reply then checks its
  // length.
  if (!received.closed && received.bytes.find("\r\n\r\n") == std::string::npos) return error("no answer in time");
  return parse_reply(received.bytes);
}

std::uint16_t loopback_port(std::string_view url) {
  auto address = parse_loopback(url);
  // 0 can't be mistaken for a real port, since parse_loopback refuses it.
  return address ? address->port : 0;
}

std::optional<std::string> query_value(std::string_view url, std::string_view key) {
  const auto question = url.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(question + 1);
  query = query.substr(0, query.find('#'));
  auto pairs = sign_in::decode_form(query);
  auto it = pairs.find(std::string(key));
  if (it == pairs.end()) return std::nullopt;
  return it->second;
}

// The threads use this object, and destroying a std::thread that is still joinable would end the
// process.
LoopbackBrowser::~LoopbackBrowser() { join(); }

void LoopbackBrowser::visit(std::string url) {
  std::lock_guard lock(mutex_);
  visits_.emplace_back([this, url = std::move(url)]() mutable {
    // At most six requests, the first and five redirects, so a redirect loop ends.
    for (int hop = 0; hop < 6; ++hop) {
      auto reply = http_request("GET", url);
      std::optional<std::string> next;
      if (reply && reply->status >= 300 && reply->status < 400) {
        if (auto location = reply->headers.find("location"); location != reply->headers.end()) {
          next = location->second.starts_with("/") ? url.substr(0, url.find('/', 7)) + location->second
                                                   : location->second;
        }
      }
      {
        std::lock_guard lock(mutex_);
        // Moves the reply away, which is why `next` is worked out before.
        hops_.push_back({url, std::move(reply)});
      }
      if (!next) return;
      url = std::move(*next);
    }
  });
}

void LoopbackBrowser::join() {
  std::vector<std::thread> visits;
  {
    std::lock_guard lock(mutex_);
    // Threads are taken out under the lock but joined without it: they need the mutex to record
    // their hops, so joining while holding it would deadlock. A second call finds nothing left to
    // join.
    visits.swap(visits_);
  }
  for (auto& t : visits) t.join();
}

std::vector<LoopbackBrowser::Hop> LoopbackBrowser::hops() {
  std::lock_guard lock(mutex_);
  return hops_;
}

}  // namespace tessaloom::testing
