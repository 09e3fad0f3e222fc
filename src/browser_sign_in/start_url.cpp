/*
 * Runs the text through libcurl's URL parser, checks the scheme it found, adds the port to the
 * query and prints the URL again, stopping at the first failure.
 */
#include "browser_sign_in/start_url.h"

#include <curl/curl.h>

#include <memory>

namespace tessaloom::sign_in {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlTextDeleter {
  void operator()(char* p) const { curl_free(p); }
};

}  // namespace

Result<std::string> start_url_with_port(std::string_view text, std::uint16_t port) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return error("out of memory");
  // libcurl reads up to a terminating NUL, which a string_view needn't have.
  const std::string owned(text);
  if (auto rc = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  char* raw_scheme = nullptr;
  if (auto rc = curl_url_get(url.get(), CURLUPART_SCHEME, &raw_scheme, 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlTextDeleter> scheme(raw_scheme);  // the parser gives it in lower case
  const std::string_view name(scheme.get());
  if (name != "http" && name != "https") return error("not http");
  const std::string pair = "port=" + std::to_string(port);
  // CURLU_APPENDQUERY joins with "&" where needed: the query x=1 and port 8080 give x=1&port=8080.
  // Without the flag the old query would be replaced.
  if (auto rc = curl_url_set(url.get(), CURLUPART_QUERY, pair.c_str(), CURLU_APPENDQUERY); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  char* raw_full = nullptr;
  if (auto rc = curl_url_get(url.get(), CURLUPART_URL, &raw_full, 0); rc != CURLUE_OK) {
    return error(curl_url_strerror(rc));
  }
  std::unique_ptr<char, CurlTextDeleter> full(raw_full);
  return std::string(full.get());
}

// Port 0 is a placeholder: only success counts, and the built URL is dropped.
bool is_start_url(std::string_view text) { return start_url_with_port(text, 0).ok(); }

}  // namespace tessaloom::sign_in
