// The generated application configuration: everything the shell needs to
// know about this application, fixed when the executable is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "lib/app_handle.h"
#include "lib/assets.h"
#include "lib/permissions.h"

namespace tessaloom {

inline constexpr std::string_view kProductName = "Tessaloom";
inline constexpr std::string_view kVersion = TESSALOOM_VERSION;
inline constexpr std::string_view kIdentifier = "com.tessaloom.desktop";
inline constexpr std::string_view kMainLabel = "main";

// The update service's public key (a minisign public-key file, Base64), a
// build setting checked when the build is configured. The signing key never
// ships with the application.
extern const std::string_view kUpdaterPubkey;

// The test build talks to a fake web service over http on 127.0.0.1; only
// that build lets the updater use plain http, and only to that address.
extern const bool kLoopbackTestBuild;

// The web service's address as the build was configured. Only the
// configuration's own file sees the setting, so changing it rebuilds one file.
extern const std::string_view kBuildApiUrl;

// The origin ("https://host[:port]") of an absolute address.
std::string origin_of(std::string_view url);

// The settings the implementer chooses, set once in CMake for the back end
// and the page build alike: the web service's address (https; only the test
// build may use http on a fixed loopback port) and the donation service's
// button picture, whose origin page images may come from, beside Steam's
// static-content hosts.
struct BuildSettings {
  std::string api_url = std::string(kBuildApiUrl);
  std::string steam_static_host = "steamstatic.com";
  std::string donation_image_origin = origin_of(TESSALOOM_DONATION_IMAGE_URL);
};

const BuildSettings& build_settings();

struct SemanticVersion {
  int major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

struct AppContext {
  std::string product_name;
  std::string identifier;
  WindowSpec main_window;
  std::string csp;
  std::vector<std::string> csp_keep_unchanged;  // directives the shell must not touch
  Json services;                                // "updater" settings
  const AssetTable* assets = nullptr;
  PackageInfo package;
  PermissionTable permissions;
};

// The policy text: six directives in a fixed order.
std::string content_security_policy(const BuildSettings& settings);


Result<SemanticVersion> parse_semantic_version(std::string_view text);
std::string to_string(const SemanticVersion& version);

AppContext generate_context(const AssetTable& assets);

}  // namespace tessaloom
