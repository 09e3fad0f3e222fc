/*
 * Checks and normalises an address in two stages. The scheme is read by hand first, so relative
 * text and other schemes get their own errors before libcurl sees them. libcurl then takes the URL
 * apart, receives the host back in lower case and puts the whole together again; its failures are
 * passed on in its own words.
 */
#include "lib/web_url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace tessaloom {
namespace {

// libcurl allocates both the handle and the strings it gives out, and each kind has its own
// release call. These two deleters free them on the early returns as well.
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

std::string lower(std::string s) {
  // Read as unsigned char because std::tolower is undefined for negative values, which non-ASCII
  // bytes are where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The scheme as the URL standard reads it: a letter, then letters, digits,
// "+", "-" or ".", up to the first colon.
std::string_view scheme_of(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return text.substr(0, i);
    // Ends the search before a later colon can count: "maps/a:b" stops at the "/" and has no
    // scheme.
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

}  // namespace

Result<std::string> parse_web_page_url(std::string_view text) {
  // The URL standard trims C0 controls and spaces at both ends.
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);

  auto scheme = scheme_of(text);
  if (scheme.empty()) return error("relative URL without a base");
  // The whole scheme is compared in lower case, so "HTTPS" passes and "http" doesn't.
  if (lower(std::string(scheme)) != "https") return error("not a web page");

  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return error("out of memory");
  // libcurl needs a terminated string, which a string_view doesn't promise.
  const std::string owned(text);
  if (auto rc = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  char* host_raw = nullptr;
  if (auto rc = curl_url_get(url.get(), CURLUPART_HOST, &host_raw, 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlTextDeleter> host(host_raw);
  const std::string lowered = lower(host.get());
  // Written back so that the URL assembled below carries the lowered host, while the path keeps
  // its case.
  if (auto rc = curl_url_set(url.get(), CURLUPART_HOST, lowered.c_str(), 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  char* full_raw = nullptr;
  if (auto rc = curl_url_get(url.get(), CURLUPART_URL, &full_raw, 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlTextDeleter> full(full_raw);
  return std::string(full.get());
}

}  // namespace tessaloom
