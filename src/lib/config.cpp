/*
 * Gathers the build's settings and the program's fixed values into the one AppContext that
 * generate_context returns. On the way it builds the content security policy from build_settings,
 * parses kVersion into numbers, and takes the permission table from build_permission_table. The
 * settings are made once and shared; everything else is computed anew on each call.
 */
#include "lib/config.h"

#include <fmt/format.h>

#include <charconv>

namespace tessaloom {

const std::string_view kUpdaterPubkey = TESSALOOM_UPDATER_PUBKEY;
const std::string_view kBuildApiUrl = TESSALOOM_API_URL;
#ifdef TESSALOOM_TEST_SEAMS
const bool kLoopbackTestBuild = true;
#else
const bool kLoopbackTestBuild = false;
#endif

namespace {

// Takes plain decimal only. A lone "0" passes but "01" doesn't, a value too large for int sets ec,
// and the end check refuses leftovers such as "3x". No minus sign arrives here, since the caller
// cuts the text at its first '-'.
bool parse_number(std::string_view s, int& out) {
  if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

const BuildSettings& build_settings() {
  static const BuildSettings settings;
  return settings;
}

std::string origin_of(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return std::string(url);
  auto path = url.find('/', scheme_end + 3);
  return std::string(url.substr(0, path));
}

// connect-src names no http IPC origin: this shell's commands go to the
// app's own origin ('self'), so such an origin would only widen the policy.
std::string content_security_policy(const BuildSettings& s) {
  return fmt::format(
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: blob: https://*.{} {}; font-src 'self' data:; "
      "connect-src 'self' ipc: {}",
      s.steam_static_host, s.donation_image_origin, origin_of(s.api_url));
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  std::string_view core = text;
  // The build part comes off first because it may hold a '-' itself: "1.2.3+a-b" has the build
  // "a-b" and no pre-release part.
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    v.build = std::string(core.substr(plus + 1));
    core = core.substr(0, plus);
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(core.substr(dash + 1));
    core = core.substr(0, dash);
  }
  auto first = core.find('.');
  auto second = first == std::string_view::npos ? first : core.find('.', first + 1);
  if (second == std::string_view::npos || !parse_number(core.substr(0, first), v.major) ||
      !parse_number(core.substr(first + 1, second - first - 1), v.minor) ||
      !parse_number(core.substr(second + 1), v.patch)) {
    return error(fmt::format("`{}` is not a semantic version", text));
  }
  return v;
}

std::string to_string(const SemanticVersion& v) {
  std::string out = fmt::format("{}.{}.{}", v.major, v.minor, v.patch);
  if (!v.pre.empty()) out += "-" + v.pre;
  if (!v.build.empty()) out += "+" + v.build;
  return out;
}

AppContext generate_context(const AssetTable& assets) {
  AppContext context;
  context.product_name = std::string(kProductName);
  context.identifier = std::string(kIdentifier);
  context.main_window = WindowSpec{.label = std::string(kMainLabel),
                                   .url = "index.html",
                                   .title = std::string(kProductName),
                                   .width = 1200,
                                   .height = 1000,
                                   .min_width = 980,
                                   .min_height = 480,
                                   .centered = true};
  context.csp = content_security_policy(build_settings());
  // A nonce or hash added to style-src would make browsers ignore its 'unsafe-inline'.
  context.csp_keep_unchanged = {"style-src"};
  context.services = Json::object();
  context.services["updater"] = Json{{"pubkey", std::string(kUpdaterPubkey)},
                                     {"requireSignedVersion", true},
                                     {"windows", Json{{"installMode", "passive"}}}};
  // Only the address is kept, so the table must outlive the context.
  context.assets = &assets;
  // The built-in version always parses.
  auto version = parse_semantic_version(kVersion);
  context.package = PackageInfo{std::string(kProductName), version ? *version : SemanticVersion{}, {"tessaloom"},
                                "Tessaloom: create, enjoy and share custom levels for Gloamreach", "tessaloom"};
  context.permissions = build_permission_table();
  return context;
}

}  // namespace tessaloom
