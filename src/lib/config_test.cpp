/*
 * Checks the policy text, the generated context and version parsing against exact values. The
 * first test supplies its own settings, so its expected text holds for any build; the later
 * context tests read what this build was configured with.
 */
#include "lib/config.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(Config, PolicyHasSixDirectivesInOrder) {
  BuildSettings s;
  // The path is there to be dropped: connect-src must name the origin alone.
  s.api_url = "https://api.example.org/base";
  s.steam_static_host = "static.example.net";
  s.donation_image_origin = "https://img.example.com";
  EXPECT_EQ(content_security_policy(s),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: https://*.static.example.net https://img.example.com; "
            "font-src 'self' data:; connect-src 'self' ipc: https://api.example.org");
  EXPECT_EQ(origin_of("http://127.0.0.1:18080/"), "http://127.0.0.1:18080");
}

TEST(Config, TheBuildsPolicyNamesTheOriginsOfItsOwnSettings) {
  // The temporary table ends with this statement, so only the policy text is kept from the
  // context.
  const std::string policy = generate_context(AssetTable{}).csp;
  // The space and semicolon pin the origin as a whole source, the last one of its directive.
  EXPECT_NE(policy.find(" " + origin_of(TESSALOOM_DONATION_IMAGE_URL) + ";"), std::string::npos) << policy;
  EXPECT_TRUE(policy.ends_with(" ipc: " + origin_of(kBuildApiUrl))) << policy;
}

TEST(Config, MainWindowAndIdentity) {
  AssetTable none;
  const auto context = generate_context(none);
  EXPECT_EQ(context.main_window.label, "main");
  EXPECT_EQ(context.main_window.width, 1200);
  EXPECT_EQ(context.main_window.height, 1000);
  EXPECT_EQ(context.main_window.min_width, 980);
  EXPECT_EQ(context.main_window.min_height, 480);
  EXPECT_TRUE(context.main_window.centered);
  EXPECT_EQ(context.main_window.title, "Tessaloom");
  EXPECT_EQ(context.identifier, "com.tessaloom.desktop");
  // This follows TESSALOOM_VERSION, so a new version number means changing it here too.
  EXPECT_EQ(to_string(context.package.version), "0.1.1");
  EXPECT_EQ(context.csp_keep_unchanged, std::vector<std::string>{"style-src"});
  const auto& updater = context.services["updater"];
  EXPECT_EQ(updater["requireSignedVersion"], true);
  EXPECT_EQ(updater["windows"]["installMode"], "passive");
  // The public key is the third entry beside the two checked above.
  EXPECT_EQ(updater.size(), 3u);
}

TEST(Config, SemanticVersions) {
  EXPECT_EQ(to_string(*parse_semantic_version("1.2.3-beta.1+7")), "1.2.3-beta.1+7");
  // In turn: a missing part, a leading zero, letters, a fourth part, and no dots at all.
  for (const char* bad : {"1.2", "01.2.3", "a.b.c", "1.2.3.4", ""}) EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

}  // namespace
}  // namespace tessaloom
