/*
 * Pins the order of versions, how a service answer turns into an update, no update or an error,
 * what the page is told, and which text stands for a failure. Most tests are tables whose rows run
 * under SCOPED_TRACE, so a failure names its row. Answers are literals and the running version is
 * passed in as text, so nothing here needs the network or a real release.
 */
#include "update/release.h"

#include <gtest/gtest.h>

#include "update/failure.h"

namespace tessaloom::update {
namespace {

// A text that doesn't parse fails the test but still yields a default version, so the comparison
// goes on instead of dereferencing an error.
SemanticVersion v(std::string_view text) {
  auto parsed = parse_semantic_version(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed ? *parsed : SemanticVersion{};
}

TEST(CompareVersions, SemVerPrecedence) {
  // Each is lower than the next, as in the SemVer specification's example.
  const char* ordered[] = {"1.0.0-alpha",      "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                           "1.0.0-beta.2",     "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                           "1.0.1",            "1.1.0",         "1.10.0",           "2.0.0"};
  // Neighbours are enough because the order is transitive: 12 entries give 11 pairs, each checked
  // both ways. "beta.2" before "beta.11" is the pair that a plain text comparison would get
  // backwards.
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    SCOPED_TRACE(std::string(ordered[i]) + " < " + ordered[i + 1]);
    EXPECT_LT(compare_versions(v(ordered[i]), v(ordered[i + 1])), 0);
    EXPECT_GT(compare_versions(v(ordered[i + 1]), v(ordered[i])), 0);
  }
  EXPECT_EQ(compare_versions(v("1.0.0+build.1"), v("1.0.0+build.2")), 0);
}

TEST(ReadAnswer, ReleasesAndRefusals) {
  const std::string sig = "c2lnbmF0dXJl";
  struct Case {
    const char* name;
    long status;
    std::string body;
    // An answer without an update still counts as ok. The three outcomes are ok with a url, ok
    // without one, and not ok.
    bool ok;
    std::optional<std::string> url;  // of the update found; none: no update
  };
  const Case cases[] = {
      {"204", 204, "", true, std::nullopt},
      {"platforms", 200,
       R"({"version":"0.1.2","platforms":{"windows-x86_64":{"url":"https://d/w","signature":"s"},
           "linux-x86_64":{"url":"https://d/l","signature":"s"}},"url":"https://d/top","signature":"s"})",
       true, "https://d/l"},
      {"top-level url", 200, R"({"version":"0.1.2","url":"https://d/top","signature":"s"})", true, "https://d/top"},
      {"platforms without ours", 200,
       R"({"version":"0.1.2","platforms":{"windows-x86_64":{"url":"https://d/w","signature":"s"}},
           "url":"https://d/top","signature":"s"})",
       false, std::nullopt},
      {"no signature", 200, R"({"version":"0.1.2","url":"https://d/top"})", false, std::nullopt},
      {"http download", 200, R"({"version":"0.1.2","url":"http://d/top","signature":"s"})", false, std::nullopt},
      {"bad JSON", 200, R"({"version":)", false, std::nullopt},
      {"no version", 200, R"({"url":"https://d/top","signature":"s"})", false, std::nullopt},
      {"not semver", 200, R"({"version":"0.1","url":"https://d/top","signature":"s"})", false, std::nullopt},
      {"older", 200, R"({"version":"0.1.0","url":"https://d/top","signature":"s"})", true, std::nullopt},
      {"equal", 200, R"({"version":"0.1.1","url":"https://d/top","signature":"s"})", true, std::nullopt},
      {"pre-release of ours", 200, R"({"version":"0.1.1-rc.1","url":"https://d/top","signature":"s"})", true,
       std::nullopt},
      {"error status", 500, R"({"error":"x"})", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_answer(c.status, c.body, "0.1.1", false);
    ASSERT_EQ(read.ok(), c.ok) << (read.ok() ? "" : read.error().text);
    // A refusal has no value to look into, and the assertion above has already settled that it was
    // expected.
    if (!read) continue;
    // This has to stop the row on a mismatch: the url is dereferenced below whenever an update was
    // found.
    ASSERT_EQ(read->has_value(), c.url.has_value());
    if (*read) {
      EXPECT_EQ((*read)->url, *c.url);
      EXPECT_EQ((*read)->version, "0.1.2");
      EXPECT_EQ((*read)->current_version, "0.1.1");
    }
  }
}

// The first two calls differ only in the flag. The third keeps the flag on with another host,
// which shows that it opens plain http to the loopback address alone.
TEST(ReadAnswer, LoopbackHttpOnlyWhenAllowed) {
  const std::string body = R"({"version":"0.2.0","url":"http://127.0.0.1:9/f","signature":"s"})";
  EXPECT_FALSE(read_answer(200, body, "0.1.1", false).ok());
  EXPECT_TRUE(read_answer(200, body, "0.1.1", true).ok());
  EXPECT_FALSE(
      read_answer(200, R"({"version":"0.2.0","url":"http://example.test/f","signature":"s"})", "0.1.1", true).ok());
}

TEST(UpdateInfo, ReleasesOrOneFromTheUpdate) {
  struct Case {
    const char* name;
    std::string body;
    Json releases;
  };
  // In "an entry without date" the service's list is dropped whole: the one entry comes from the
  // update, so its date is the top-level 2026-03-04 and its notes are empty, not the "b" of the
  // dropped entry.
  const Case cases[] = {
      {"releases", R"({"releases":[{"version":"0.1.2","date":"2026-01-02","notes":"b"},
                                   {"version":"0.1.1","date":"2026-01-01","notes":"a"}],"notes":"n"})",
       Json::parse(R"([{"version":"0.1.2","date":"2026-01-02","notes":"b"},
                       {"version":"0.1.1","date":"2026-01-01","notes":"a"}])")},
      {"no releases, no date", R"({"notes":"n"})",
       Json::parse(R"([{"version":"0.1.2","date":"","notes":"n"}])")},
      {"an entry without date", R"({"releases":[{"version":"0.1.2","notes":"b"}],"pub_date":"2026-03-04"})",
       Json::parse(R"([{"version":"0.1.2","date":"2026-03-04","notes":""}])")},
      {"releases not a list", R"({"releases":{"version":"0.1.2"},"pub_date":5,"notes":"n"})",
       Json::parse(R"([{"version":"0.1.2","date":"","notes":"n"}])")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Update update;
    update.version = "0.1.2";
    update.current_version = "0.1.1";
    update.raw = Json::parse(c.body);
    if (auto it = update.raw.find("notes"); it != update.raw.end()) update.notes = it->get<std::string>();
    // One row has the number 5 as its pub_date, which can't be read as a string; the date then
    // stays unset and the page gets "".
    if (auto it = update.raw.find("pub_date"); it != update.raw.end() && it->is_string()) {
      update.date = it->get<std::string>();
    }
    auto info = update_info(update);
    EXPECT_EQ(info.dump(), (Json{{"version", "0.1.2"}, {"currentVersion", "0.1.1"}, {"releases", c.releases}}).dump());
  }
}

// Signature and download failures become fixed codes and lose their text, while any other failure
// passes its text through unchanged.
TEST(UpdateErrorCode, ByKind) {
  EXPECT_EQ(update_error_code({FailureKind::signature, "the signature doesn't verify"}), "bad_signature");
  EXPECT_EQ(update_error_code({FailureKind::download, "Download request failed with status: 404"}),
            "download_failed");
  EXPECT_EQ(update_error_code({FailureKind::other, "couldn't write beside the program: Permission denied"}),
            "couldn't write beside the program: Permission denied");
}

}  // namespace
}  // namespace tessaloom::update
