/*
 * Turns the first bytes of a browser's request into a decision and a page. RequestLineReader
 * gathers pieces until a CR LF and lets request_target cut out the target; judge_return has
 * libcurl split that into path and query, decodes the query with decode_form and checks the state
 * before it looks at a code or an error. http_response then wraps the chosen message in the page.
 * Only the reader keeps state between calls; the rest work from their arguments alone.
 */
#include "browser_sign_in/callback_return.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>

namespace tessaloom::sign_in {
namespace {

// The first "{}" must stay the place of the message, since http_response replaces just that one.
// The braces of the style rule enclose text, so they never match.
constexpr std::string_view kPageTemplate =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tessaloom</title><style>body{font:16px/1.5 "
    "system-ui,sans-serif;max-width:36rem;margin:20vh auto;padding:0 1rem}</style></head><body><h1>Tessaloom</h1>"
    "<p>{}</p></body></html>";

// The lead byte holds the top bits and each following byte six more: U+20AC becomes E2 82 AC. The
// range isn't checked here; utf8_lossy passes no surrogate and nothing above U+10FFFF.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Gives -1 for a character that isn't a hex digit, which form_component uses to tell a real escape
// from a stray "%".
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes to bytes first and repairs the UTF-8 at the end, because one character may be spread
// over several escapes: "%C3%A9" is a single é.
std::string form_component(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      // "%2b" gives 2 * 16 + 11 = 43, a "+". It goes straight to the output, so it isn't turned
      // into a space.
      bytes += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      bytes += c;  // a stray "%" stays as it is
    }
  }
  return utf8_lossy(bytes);
}

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
// Strings handed out by curl_url_get belong to the caller and must go back through curl_free.
struct CurlTextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

}  // namespace

// A code that came empty is written as "", which stays distinct from null for one that didn't
// come.
Json outcome_json(const SignInOutcome& outcome) {
  Json out = Json::object();
  out["code"] = outcome.code ? Json(*outcome.code) : Json(nullptr);
  out["error"] = outcome.error ? Json(*outcome.error) : Json(nullptr);
  return out;
}

RequestLineReader::Step RequestLineReader::feed(std::string_view piece) {
  // The limit is tested before the piece is added, so the buffer may pass it by one piece: at
  // exactly 8192 bytes another 1024 are still taken, and the call after that gives up.
  if (buffer_.size() > kMaxBuffered) return Step::give_up;
  const std::size_t from = buffer_.empty() ? 0 : buffer_.size() - 1;  // CR LF may straddle two pieces
  buffer_.append(piece);
  if (buffer_.find("\r\n", from) == std::string::npos) return Step::more;
  auto target = request_target(buffer_);
  if (!target) return Step::give_up;
  target_ = std::move(*target);
  return Step::done;
}

std::optional<std::string> request_target(std::string_view buffer) {
  // The views below point into this repaired copy, so the result has to be copied out before it
  // goes.
  const std::string text = utf8_lossy(buffer);
  std::string_view line(text);
  // A bare LF ends the line too, although the reader waits for CR LF: "GET /first\nGET
  // /second\r\n" yields "/first".
  if (auto lf = line.find('\n'); lf != std::string_view::npos) line = line.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.starts_with("GET ")) return std::nullopt;
  line.remove_prefix(4);
  // Without a second space the rest of the line is the target, so a line with no HTTP version is
  // accepted.
  std::string_view target = line.substr(0, line.find(' '));
  if (target.empty() || target.front() != '/') return std::nullopt;
  return std::string(target);
}

// Decodes byte by byte: `needed` is how many continuation bytes the lead byte calls for, `seen`
// how many have come, and `cp` the bits so far. A character is written only when complete.
std::string utf8_lossy(std::string_view bytes) {
  static constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(bytes.size());
  int needed = 0, seen = 0;
  char32_t cp = 0;
  // The range allowed for the next continuation byte. Some lead bytes narrow it, for the second
  // byte only.
  unsigned char lower = 0x80, upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      ++i;
      if (b < 0x80) {
        out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        cp = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // After E0 a lower second byte would be an overlong form; after ED, below, a higher one
        // would be a surrogate.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        cp = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        // F0 followed by less than 90 would be overlong, and F4 followed by more than 8F would lie
        // past U+10FFFF.
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        cp = b & 0x07;
      } else {
        append_utf8(out, kReplacement);
      }
      continue;
    }
    // `i` isn't advanced in this branch, so E2 82 41 gives one replacement and then "A".
    if (b < lower || b > upper) {
      // The sequence broke off: one replacement, and this byte starts afresh.
      needed = seen = 0;
      cp = 0;
      lower = 0x80;
      upper = 0xBF;
      append_utf8(out, kReplacement);
      continue;
    }
    ++i;
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    if (++seen == needed) {
      append_utf8(out, cp);
      needed = seen = 0;
      cp = 0;
    }
  }
  // Input that ends inside a sequence gets one replacement for the whole unfinished part.
  if (needed != 0) append_utf8(out, kReplacement);
  return out;
}

std::map<std::string, std::string> decode_form(std::string_view query) {
  std::map<std::string, std::string> pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    // Pairs are split before decoding, so an escaped "%26" or "%3D" stays part of a name or value.
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    std::string name = form_component(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : form_component(pair.substr(eq + 1));
    pairs[std::move(name)] = std::move(value);
  }
  return pairs;
}

// Each input character is handled once, so the "&" of an added entity isn't escaped again. Single
// quotes pass unchanged: the result suits element text, not a single-quoted attribute.
std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string http_response(std::string_view status, std::string_view message) {
  // Not a format string: the page's style has braces of its own.
  std::string body(kPageTemplate);
  body.replace(body.find("{}"), 2, escape_html(message));
  // The length is that of the finished body in bytes, after escaping, not of the message in
  // characters.
  return fmt::format(
      "HTTP/1.1 {}\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: {}\r\nCache-Control: "
      "no-store\r\nContent-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\nConnection: "
      "close\r\n\r\n{}",
      status, body.size(), body);
}

std::optional<ReturnAnswer> judge_return(std::string_view target, std::string_view expected_state,
                                         const CallbackPages& pages) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  // The request line holds only path and query, so a scheme and host are put in front to make a
  // URL that curl can parse.
  const std::string text = fmt::format("http://127.0.0.1{}", target);
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;

  char* raw_path = nullptr;
  // The path is fetched without decoding, so "/%63allback" isn't a match, while curl has already
  // resolved dot segments: "/a/../callback" is.
  if (curl_url_get(url.get(), CURLUPART_PATH, &raw_path, 0) != CURLUE_OK) return std::nullopt;
  std::unique_ptr<char, CurlTextDeleter> path(raw_path);
  if (std::string_view(path.get()) != "/callback") return ReturnAnswer{"404 Not Found", "Not found", std::nullopt};

  std::map<std::string, std::string> query;
  char* raw_query = nullptr;
  // A target without a query makes this call fail; the map then stays empty and the missing state
  // leads to a 400.
  if (curl_url_get(url.get(), CURLUPART_QUERY, &raw_query, 0) == CURLUE_OK) {
    std::unique_ptr<char, CurlTextDeleter> owned(raw_query);
    query = decode_form(owned.get());
  }
  const ReturnAnswer bad{"400 Bad Request", "Bad request", std::nullopt};
  auto state = query.find("state");
  // Comes before code and error are read, so a return with a wrong state never yields an outcome.
  if (state == query.end() || state->second != expected_state) return bad;
  auto code = query.find("code");
  auto failure = query.find("error");
  SignInOutcome outcome{
      code == query.end() ? std::nullopt : std::optional<std::string>(code->second),
      failure == query.end() ? std::nullopt : std::optional<std::string>(failure->second),
  };
  // Presence decides, not content: "code=" counts as a code. When both came, the page is the one
  // for success and the outcome still carries the error.
  if (outcome.code) return ReturnAnswer{"200 OK", pages.done, std::move(outcome)};
  if (outcome.error) return ReturnAnswer{"200 OK", pages.failed, std::move(outcome)};
  return bad;
}

}  // namespace tessaloom::sign_in
