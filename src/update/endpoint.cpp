/*
 * Builds the address an update check asks, in two parts that work on text. update_endpoint chooses
 * the built-in or the override address, has libcurl parse it and adds the preview pair.
 * fill_placeholders puts this build's values and the version into the text of such an address,
 * whichever way its braces are written.
 */
#include "update/endpoint.h"

#include <curl/curl.h>

#include <memory>

namespace tessaloom::update {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a value that contains `from` isn't replaced
  // again.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::optional<std::string> update_endpoint(bool allow_override, const std::optional<std::string>& override_address,
                                           const std::optional<std::string>& preview, std::string_view api_url) {
  std::string address;
  if (allow_override) {
    // An allowed but absent override gives none; it doesn't fall back to the built-in address.
    if (!override_address) return std::nullopt;
    address = *override_address;
  } else {
    address = std::string(api_url) + std::string(kEndpointPath);
  }
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (preview && !preview->empty()) {
    std::string pair = "preview=" + *preview;
    // Appending keeps a query the address already has, and the encoding leaves the pair's first
    // equals sign alone: "a b&c" becomes preview=a+b%26c.
    if (curl_url_set(url.get(), CURLUPART_QUERY, pair.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK) {
      return std::nullopt;
    }
  }
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

std::string fill_placeholders(std::string url, std::string_view version) {
  for (auto [name, value] : {std::pair<std::string_view, std::string_view>{"target", kTarget},
                             {"arch", kArch},
                             {"current_version", version}}) {
    replace_all(url, "{{" + std::string(name) + "}}", value);
    for (auto form : {"%7B%7B", "%7b%7b"}) {
      replace_all(url, std::string(form) + std::string(name) + "%7D%7D", value);
      replace_all(url, std::string(form) + std::string(name) + "%7d%7d", value);
    }
  }
  return url;
}

}  // namespace tessaloom::update
