/*
 * Runs one blocking GET whose libcurl callbacks share a Transfer on http_get's stack.
 * on_prerequest vets scheme and address before a request is sent, on_write checks status and size
 * before it hands on or collects a piece, and on_progress watches for stalls and a low average
 * rate. A callback that ends the transfer first stores its reason in `failure`, which http_get
 * reports in place of libcurl's general text.
 */
#include "update/http_get.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "lib/config.h"

namespace tessaloom::update {
namespace {

using Clock = std::chrono::steady_clock;

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Borrows the request and the curl handle, so both must outlive the transfer.
struct Transfer {
  const HttpGet* request = nullptr;
  CURL* curl = nullptr;
  HttpAnswer answer;
  bool status_checked = false;
  std::optional<std::string> failure;
  // Below any count libcurl reports, so the first progress call counts as a change and starts the
  // stall wait afresh.
  curl_off_t last_now = -1;
  Clock::time_point started = Clock::now();
  Clock::time_point last_data = started;
};

void global_init() {
  static std::once_flag once;
  // Threads that arrive together wait here until the first has finished the set-up.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Refuses a piece that would take the body past the request's ceiling, and
// every piece of a body whose announced length is past it. A body never
// grows past its Content-Length here: libcurl ends it there, and a body
// with no length of its own (chunked, or ended by the connection's close)
// announces none.
std::optional<std::string> past_bounds(const Transfer& t, std::size_t size, curl_off_t length) {
  const std::uint64_t limit = t.request->max_body;
  // A missing length is -1; testing the sign first keeps the cast from making it a huge number.
  if (length >= 0 && static_cast<std::uint64_t>(length) > limit) {
    return fmt::format("the download announces {} bytes, more than the {} allowed", length, limit);
  }
  // With a limit of 1000 and 900 bytes received, a piece of 100 passes and one of 101 is refused.
  if (t.answer.received + size > limit) return fmt::format("the answer grew past the {} bytes allowed", limit);
  return std::nullopt;
}

std::size_t on_write(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.status_checked) {
    // The headers have arrived by the first body piece, so the status is known and one reading is
    // enough.
    t.status_checked = true;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.answer.status);
  }
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(data), size);
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (t.request->on_piece) {
    // Tested before the piece is handed over, so the body of an error page doesn't reach
    // `on_piece`.
    if (t.answer.status < 200 || t.answer.status > 299) {
      t.failure = fmt::format("Download request failed with status: {}", t.answer.status);
      return CURL_WRITEFUNC_ERROR;
    }
    if (auto past = past_bounds(t, size, length)) {
      t.failure = std::move(past);
      return CURL_WRITEFUNC_ERROR;
    }
    t.answer.received += size;
    if (!t.request->on_piece(bytes, length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt)) {
      t.failure = "the download was stopped";
      return CURL_WRITEFUNC_ERROR;
    }
    return size;
  }
  // Tested before the append, so the collected body stays within `max_body`.
  if (past_bounds(t, size, length)) {
    t.failure = "the update service's answer is too large";
    return CURL_WRITEFUNC_ERROR;
  }
  t.answer.received += size;
  t.answer.body.append(data, size);
  return size;
}

// A server that sends a little just often enough to dodge the stall limit
// would otherwise hold the request for hours.
bool below_rate(Transfer& t, Clock::time_point at, curl_off_t now) {
  const auto& limits = t.request->limits;
  if (limits.min_rate == 0 || at - t.started < limits.rate_after) return false;
  const double seconds = std::chrono::duration<double>(at - t.started).count();
  // With a `min_rate` of 1000, 20000 bytes are enough after 20 s and 19999 are not. The time runs
  // from the start of the request, so connecting counts too.
  if (static_cast<double>(now) >= static_cast<double>(limits.min_rate) * seconds) return false;
  t.failure = fmt::format("the download averaged {:.0f} bytes a second over {:.0f} s, under the {} required",
                          static_cast<double>(now) / seconds, seconds, limits.min_rate);
  return true;
}

// The wait for more data is measured here rather than with libcurl's low
// speed limit, which counts in whole seconds.
int on_progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  auto at = Clock::now();
  // Any change of the count restarts the wait, not just a rise. libcurl calls this while nothing
  // arrives as well, which is how a stall gets noticed.
  if (now != t.last_now) {
    t.last_now = now;
    t.last_data = at;
  } else if (t.request->limits.stall.count() > 0 && at - t.last_data > t.request->limits.stall) {
    t.failure = fmt::format("no data arrived for {} ms", t.request->limits.stall.count());
    return 1;
  }
  // A nonzero answer makes libcurl abort the transfer.
  return below_rate(t, at, now) ? 1 : 0;
}

// Before each request, also after a redirect: plain http goes to 127.0.0.1
// only, and only in a build that allows it.
int on_prerequest(void* user, char* ip, char*, int, int) {
  auto& t = *static_cast<Transfer*>(user);
  char* scheme = nullptr;
  curl_easy_getinfo(t.curl, CURLINFO_SCHEME, &scheme);
  std::string_view s = scheme ? scheme : "";
  // libcurl may report the scheme in either case.
  if (s == "HTTPS" || s == "https") return CURL_PREREQFUNC_OK;
  if (t.request->loopback_http && (s == "HTTP" || s == "http") && std::string_view(ip) == "127.0.0.1") {
    return CURL_PREREQFUNC_OK;
  }
  t.failure = "the update service redirected to an address that isn't https";
  return CURL_PREREQFUNC_ABORT;
}

}  // namespace

Result<HttpAnswer> http_get(const HttpGet& request) {
  global_init();
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return error("couldn't start the HTTP client");
  Transfer t;
  t.request = &request;
  t.curl = curl.get();
  const std::string user_agent = fmt::format("tessaloom/{}", kVersion);
  // libcurl keeps a pointer to this list, not a copy, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, ListDeleter> headers(
      curl_slist_append(nullptr, fmt::format("Accept: {}", request.accept).c_str()));
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent.c_str());
  // This covers the first address and the next option the redirects; on_prerequest then narrows
  // http to the loopback address.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, request.loopback_http ? "http,https" : "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.loopback_http ? "http,https" : "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Without this libcurl may use signals for timeouts, which is unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_write);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Progress calls are off by default, and without them neither the stall limit nor the rate floor
  // would be applied.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, on_prerequest);
  curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.limits.connect.count()));
  // Zero leaves the request without a limit on its total time.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.limits.whole.count()));
  if (request.buffer_size > 0) curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(request.buffer_size));

  CURLcode code = curl_easy_perform(c);
  if (code != CURLE_OK) {
    if (t.failure) return error(*t.failure);
    return error(fmt::format("the HTTP request failed: {}", curl_easy_strerror(code)));
  }
  // Read again because an answer without a body doesn't reach on_write, which would leave the
  // status at 0.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &t.answer.status);
  // Catches an error status that came with no body. Without `on_piece` such a status is no error
  // here: the caller gets it in the answer.
  if (request.on_piece && (t.answer.status < 200 || t.answer.status > 299)) {
    return error(fmt::format("Download request failed with status: {}", t.answer.status));
  }
  // A member of a local isn't moved on return by itself; without std::move the body would be
  // copied.
  return std::move(t.answer);
}

}  // namespace tessaloom::update
