// What the loopback listener does with the one request a browser sends back
// after signing in: find the request's target, judge it, and write the page
// it gets. Plain functions, so every rule is tested without sockets.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tessaloom::sign_in {

// The messages the browser shows: after a return with a code, and after a
// return with an error.
struct CallbackPages {
  std::string done;
  std::string failed;
};

// What the accepted return carried, decoded.
struct SignInOutcome {
  std::optional<std::string> code;
  std::optional<std::string> error;
};

// {"code": text or null, "error": text or null}, both keys always written.
Json outcome_json(const SignInOutcome& outcome);

// Limits of the request line reader.
inline constexpr std::size_t kReadPiece = 1024;
inline constexpr std::size_t kMaxBuffered = 8192;

// Collects a request's first bytes, piece by piece, until its first line is
// complete. Headers and any body are never looked at.
class RequestLineReader {
 public:
  enum class Step { more, done, give_up };
  // Takes one piece that a read yielded (at most kReadPiece bytes, not empty).
  Step feed(std::string_view piece);
  // The request target, once `feed` answered done.
  const std::string& target() const { return target_; }

 private:
  std::string buffer_;
  std::string target_;
};

// The target of a "GET " request line at the start of `buffer`, or none.
std::optional<std::string> request_target(std::string_view buffer);

// `bytes` as UTF-8, each invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Form decoding: pairs split at "&", name and value at the first "=", plus
// means space, percent escapes decoded; a repeated key keeps its last value.
std::map<std::string, std::string> decode_form(std::string_view query);

std::string escape_html(std::string_view text);

// One whole HTTP response carrying the page with `message`.
std::string http_response(std::string_view status, std::string_view message);

// How the listener answers a return to `target`.
struct ReturnAnswer {
  std::string status;   // "200 OK", "400 Bad Request", "404 Not Found"
  std::string message;  // the page's message
  std::optional<SignInOutcome> outcome;  // only with "200 OK"
};

// None when the target doesn't make a URL: the connection is then closed
// without an answer.
std::optional<ReturnAnswer> judge_return(std::string_view target, std::string_view expected_state,
                                         const CallbackPages& pages);

}  // namespace tessaloom::sign_in
