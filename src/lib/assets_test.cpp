/*
 * Checks asset lookup, decompression and the content-security policy against a small table built
 * in memory. Fixture compresses a few texts, points records at them and hands the table to
 * resolve_asset and serve_asset, while page_csp, content_type_for and brotli_decompress are also
 * called directly. The table holds only views, so the Fixture or local that owns the bytes has to
 * outlive the calls that read them.
 */
#include "lib/assets.h"

#include <gtest/gtest.h>

#include "testing/brotli.h"

#include <string>
#include <vector>

namespace tessaloom {
namespace {

std::vector<std::uint8_t> compress(std::string_view text) { return testing::brotli_compress(text); }

// Owns what the table merely views: records point into bodies, and table.assets and
// table.script_hashes point into records and hashes. A copied Fixture would still view the storage
// of the first one.
struct Fixture {
  std::vector<std::vector<std::uint8_t>> bodies;
  std::vector<EmbeddedAsset> records;
  std::vector<std::string_view> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
  AssetTable table;

  Fixture() {
    const std::vector<std::pair<std::string_view, std::string_view>> files = {
        {"/index.html", "<html><script nonce=\"{{nonce}}\"></script>{{nonce}}</html>"},
        {"/chunk-DKNXbhkX.js", "console.log(1)"},
        {"/fonts/manifest.json", "{}"},
        {"/media/a b.woff2", "font"},
        {"/favicon.ico", "ico"},
    };
    bodies.reserve(files.size());
    for (auto [path, text] : files) {
      bodies.push_back(compress(text));
      records.push_back({path, bodies.back()});
    }
    // The span is taken after the loop because a later push_back could reallocate records and
    // leave it dangling.
    table.assets = records;
    table.script_hashes = hashes;
    table.page_hashes["/index.html"] = {};
  }
};

TEST(Assets, ResolvesFilesAndAnswersEveryOtherPathWithTheDocument) {
  Fixture f;
  struct Case {
    std::string_view request, found;
  };
  // "/home" and the editor path match no record and fall through to the last candidate, while
  // "/index" is found one step earlier by adding ".html". "%20" has to be decoded before the
  // lookup, as the record's path holds a real space.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/home", "/index.html"},
      {"/editor/0190d7a4-0000-7000-8000-000000000000", "/index.html"},
      {"/chunk-DKNXbhkX.js", "/chunk-DKNXbhkX.js"},
      {"/chunk-DKNXbhkX.js/", "/chunk-DKNXbhkX.js"},
      {"/fonts/manifest.json", "/fonts/manifest.json"},
      {"/media/a%20b.woff2", "/media/a b.woff2"},
      {"/index", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedAsset* a = resolve_asset(f.table, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->path, c.found) << c.request;
  }
}

TEST(Assets, ServesDecompressedBytesWithTheirContentType) {
  Fixture f;
  auto script = serve_asset(f.table, "/chunk-DKNXbhkX.js", "default-src 'self'");
  ASSERT_TRUE(script);
  EXPECT_EQ(std::string(script->body.begin(), script->body.end()), "console.log(1)");
  EXPECT_EQ(script->content_type, "text/javascript");
  // A policy was passed in, yet a script is not a page, so none comes back.
  EXPECT_FALSE(script->csp);
  EXPECT_EQ(content_type_for("/a.css"), "text/css");
  EXPECT_EQ(content_type_for("/a.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("/favicon.ico"), "image/x-icon");
  EXPECT_EQ(content_type_for("/fonts/manifest.json"), "application/json");
}

TEST(Assets, PagesGetTheirPolicyWithNonceAndScriptHashes) {
  Fixture f;
  auto page = serve_asset(f.table, "/home", "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'");
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->csp);
  const std::string body(page->body.begin(), page->body.end());
  EXPECT_EQ(body.find("{{nonce}}"), std::string::npos);
  // The page is <html><script nonce="N1"></script>N2</html>: one nonce per placeholder.
  const auto start = body.find("nonce=\"") + 7;
  // The 7 added above is the length of nonce=" and the 9 below that of </script>, so both cuts
  // start at the nonce itself.
  const std::string first = body.substr(start, body.find('"', start) - start);
  const auto after = body.find("</script>") + 9;
  const std::string second = body.substr(after, body.find("</html>") - after);
  EXPECT_EQ(first.size(), 24u);
  EXPECT_EQ(second.size(), 24u);
  EXPECT_NE(first, second);
  // The nonces follow in page order, then the table's hashes, all inside script-src; the
  // directives on either side stay as they were.
  EXPECT_EQ(*page->csp, "default-src 'self'; script-src 'self' 'nonce-" + first + "' 'nonce-" + second +
                            "' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'");
  auto again = serve_asset(f.table, "/", "script-src 'self'");
  EXPECT_NE(*again->csp, *page->csp) << "each page gets a fresh nonce";
}

TEST(Assets, PolicyGainsSelfWhenScriptSrcLacksIt) {
  EXPECT_EQ(page_csp("default-src 'self'; script-src https://x", {}, {}, {}),
            "default-src 'self'; script-src https://x 'self'");
  EXPECT_EQ(page_csp("script-src 'self' https://x", {}, {}, {"'sha256-P='"}),
            "script-src 'self' https://x 'sha256-P='");
  // Without a script-src, one is appended that starts with 'self', and default-src is left alone.
  EXPECT_EQ(page_csp("default-src 'self'", {"n"}, {}, {}), "default-src 'self'; script-src 'self' 'nonce-n'");
}

TEST(Assets, ADocumentWithoutPlaceholdersGetsNoNonce) {
  Fixture f;
  const auto plain = compress("<html></html>");
  // Replacing the element in place keeps table.assets valid, and plain must live until the page
  // has been served.
  f.records[0] = {"/index.html", plain};
  auto page = serve_asset(f.table, "/", "script-src 'self'; style-src 'self' 'unsafe-inline'");
  ASSERT_TRUE(page);
  EXPECT_EQ(*page->csp, "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; style-src 'self' 'unsafe-inline'");
  EXPECT_EQ(std::string(page->body.begin(), page->body.end()), "<html></html>");
}

TEST(Assets, DamagedBodyIsAnErrorNotACrash) {
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(brotli_decompress(junk));
}

}  // namespace
}  // namespace tessaloom
