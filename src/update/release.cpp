/*
 * Reads the update service's answer, decides whether it offers something newer, and gives the
 * release as an Update or as JSON. read_answer takes the status first, then the versions, and
 * looks at the download only for a newer release. No newer release is a success with an empty
 * optional; an answer that can't be used is an error. update_info works from the raw answer that
 * read_answer stored in the Update.
 */
#include "update/release.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "update/endpoint.h"
#include "update/signature.h"

namespace tessaloom::update {
namespace {

// Gives at least one part, and empty ones between adjacent dots: "rc.1" becomes "rc" and "1". The
// parts are views into `text`, which must outlive them.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers are compared as text, so their length can't overflow an integer: "9" is below "10" for
// being shorter.
int compare_identifiers(std::string_view a, std::string_view b) {
  bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Numeric identifiers have no leading zeros, so length orders them first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  // A number ranks below a word, so "1" comes before "alpha".
  if (na != nb) return na ? -1 : 1;
  auto c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// libcurl allocates the text, so it is copied and then given back with curl_free. A part the
// address lacks is nullopt.
std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string out(text);
  curl_free(text);
  return out;
}

// A member of another type counts as missing, so a version given as a number is reported as no
// version.
std::optional<std::string> text_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

int compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  // A pre-release comes before its release: 1.2.0-rc.1 is below 1.2.0.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
  auto pa = split_dots(a.pre), pb = split_dots(b.pre);
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    if (int c = compare_identifiers(pa[i], pb[i]); c != 0) return c;
  }
  // With all shared parts equal, the longer one is higher: "rc" is below "rc.1".
  return pa.size() == pb.size() ? 0 : pa.size() < pb.size() ? -1 : 1;
}

// The address is taken apart by libcurl, not matched by its beginning. With no flags set, one
// without a scheme is refused.
bool download_address_allowed(std::string_view address, bool loopback_http) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  std::string text(address);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host) return false;
  if (*scheme == "https") return true;
  // Only this literal host passes, not "localhost"; the port plays no part.
  return loopback_http && *scheme == "http" && *host == "127.0.0.1";
}

Result<std::optional<Update>> read_answer(long status, std::string_view body, std::string_view current_version,
                                          bool loopback_http) {
  if (status == 204) return std::optional<Update>{};
  if (status < 200 || status > 299) return error(fmt::format("the update service answered with status {}", status));
  auto parsed = parse_json_strict(body, 64);
  if (!parsed || !parsed->is_object()) return error("the update service's answer isn't a JSON object");
  const Json& answer = *parsed;
  auto version = text_member(answer, "version");
  if (!version) return error("the update service's answer has no version");
  auto offered_text = comparable_version(*version);
  auto offered = parse_semantic_version(offered_text);
  if (!offered) return error(fmt::format("the update service's version {} isn't a semantic version", *version));
  auto current = parse_semantic_version(current_version);
  if (!current) return current.error();
  // An equal or older version is no update, so the service can't offer a downgrade.
  if (compare_versions(*offered, *current) <= 0) return std::optional<Update>{};

  const Json* download = &answer;
  // Without "platforms", the address and signature are read from the answer itself. With it, this
  // platform's entry must be there; there is no falling back.
  if (auto platforms = answer.find("platforms"); platforms != answer.end()) {
    if (!platforms->is_object()) return error("the update service's platforms aren't an object");
    auto entry = platforms->find(kPlatformKey);
    if (entry == platforms->end() || !entry->is_object()) {
      return error(fmt::format("the update service offers no download for {}", kPlatformKey));
    }
    download = &*entry;
  }
  auto url = text_member(*download, "url");
  auto signature = text_member(*download, "signature");
  if (!url || !signature) return error("the update service's release has no download address or signature");
  if (!download_address_allowed(*url, loopback_http)) {
    return error(fmt::format("the update's download address {} isn't https", *url));
  }
  // The whole answer is copied in last, because update_info needs its "releases" after `parsed` is
  // gone.
  Update update{to_string(*offered), std::string(current_version), *url, *signature,
                text_member(answer, "notes"), text_member(answer, "pub_date"), answer};
  return std::optional<Update>{std::move(update)};
}

Json update_info(const Update& update) {
  Json releases = Json::array();
  // The service's list is taken whole or not at all: one entry lacking a text version, date or
  // notes rejects it. An empty array is still usable and gives an empty list.
  bool usable = false;
  if (auto it = update.raw.find("releases"); it != update.raw.end() && it->is_array()) {
    usable = true;
    for (const auto& entry : *it) {
      if (!entry.is_object()) {
        usable = false;
        break;
      }
      auto version = text_member(entry, "version");
      auto date = text_member(entry, "date");
      auto notes = text_member(entry, "notes");
      if (!version || !date || !notes) {
        usable = false;
        break;
      }
      releases.push_back(Json{{"version", *version}, {"date", *date}, {"notes", *notes}});
    }
  }
  // Starts afresh, since entries before the bad one were already added, and makes a single release
  // from the update itself, with empty text for a missing date or notes.
  if (!usable) {
    releases = Json::array();
    releases.push_back(Json{{"version", update.version},
                            {"date", update.date.value_or("")},
                            {"notes", update.notes.value_or("")}});
  }
  return Json{{"version", update.version}, {"currentVersion", update.current_version}, {"releases", releases}};
}

}  // namespace tessaloom::update
