// What the update service answered, read into the update that the install
// step downloads, and the summary the page shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "lib/config.h"

namespace tessaloom::update {

struct Update {
  std::string version;          // offered
  std::string current_version;  // running
  std::string url;              // the download
  std::string signature;        // Base64 of the `.minisig` text
  std::optional<std::string> notes;
  std::optional<std::string> date;
  Json raw;  // the service's whole answer
};

// SemVer 2.0 precedence: negative, zero or positive; build metadata is
// ignored, a pre-release sorts before its release.
int compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// Whether the build may download from `url`: https, or http to 127.0.0.1
// when `loopback_http` (a test build) allows it.
bool download_address_allowed(std::string_view url, bool loopback_http);

// The answer's newer update, none for 204 or a version that isn't newer
// than `current_version`; an error for an answer that isn't a valid release.
Result<std::optional<Update>> read_answer(long status, std::string_view body, std::string_view current_version,
                                          bool loopback_http);

// {"version", "currentVersion", "releases"} for the page.
Json update_info(const Update& update);

}  // namespace tessaloom::update
