/*
 * Pins the naming rules with tables of inputs and expected results, most of them built on the one
 * stamp S, so that a case differs from a good name in just the part it tests. Folder contents are
 * passed as lists of names and paths are compared as values, so no files are needed. The
 * file_timestamp test ties the stamps made from a clock to the form the name functions parse.
 */
#include "game/saves/names.h"

#include <gtest/gtest.h>

#include "common/file_timestamp.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
// Exactly 20 bytes, so whatever a case appends starts at the 21st.
const std::string S = "2031-04-07T18-05-09Z";

TEST(StampToIso, RewritesTheFirstTwentyBytesOfAStamp) {
  struct Case {
    std::string text;
    std::optional<std::string> iso;
  };
  // The form with colons is refused, so a text already converted can't be converted again; a small
  // "t" or "z" is refused as well.
  const Case cases[] = {
      {S, "2031-04-07T18:05:09Z"},
      {S + "-002", "2031-04-07T18:05:09Z"},
      {S + ".tmp", "2031-04-07T18:05:09Z"},
      {"9999-99-99T99-99-99Z", "9999-99-99T99:99:99Z"},  // no date check
      {S + "\xC3\xA9", "2031-04-07T18:05:09Z"},          // the 21st byte begins a character
      {S + "\xA9", std::nullopt},                        // a continuation byte
      {"2031-04-07", std::nullopt},
      {"2031-04-07T18-05-09", std::nullopt},
      {"2031-04-07T18:05:09Z", std::nullopt},
      {"2031-04-07t18-05-09Z", std::nullopt},
      {"2031-04-07T18-05-09z", std::nullopt},
      {"203a-04-07T18-05-09Z", std::nullopt},
      {"notes", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(stamp_to_iso(c.text), c.iso) << c.text;
}

TEST(FileTimestamp, NamesBackupsInUtcAndClampsTimesBefore1970) {
  using namespace std::chrono;
  // The 999 ms are cut off, not rounded: rounding would give second 10.
  EXPECT_EQ(file_timestamp(sys_days{2031y / 4 / 7} + 18h + 5min + 9s + 999ms), S);
  EXPECT_EQ(file_timestamp(sys_days{1969y / 12 / 31}), "1970-01-01T00-00-00Z");
}

TEST(MadeBackupName, IsAStampWithAnOptionalHyphenAndDigits) {
  // Neither the count of digits nor their value matters: "-1" is shorter than the three digits
  // next_backup_name writes, and 4294967296 is past 32 bits.
  for (const std::string& name : std::vector<std::string>{S, S + "-002", S + "-1", S + "-4294967296"}) {
    EXPECT_TRUE(is_made_backup_name(name)) << name;
  }
  // "-+2" is no made name, though next_backup_name counts it as 2.
  for (const std::string& name : std::vector<std::string>{std::string("notes"), S + "-", S + "-x", S + "-+2", S + ".tmp", S + "-002.tmp",
                                 S + " copy", S.substr(0, 19), std::string("manual-") + S}) {
    EXPECT_FALSE(is_made_backup_name(name)) << name;
  }
}

TEST(NextBackupName, IsOneAboveTheLargestClashNumberOfTheSecond) {
  struct Case {
    const char* what;
    std::vector<std::string> existing;
    std::string name;
  };
  // Gaps aren't filled: with S and "-004.tmp" the largest is 4, so 005 follows although 002 and
  // 003 are free. In the last case taking off ".tmp" leaves ".snapshot" after the stamp, not a
  // hyphen, so S alone counts.
  const Case cases[] = {
      {"an empty folder", {}, S},
      {"other seconds only", {"2031-04-07T18-05-08Z", "2031-04-07T18-05-10Z-005", "notes"}, S},
      {"the stamp counts as 1", {S}, S + "-002"},
      {"the third of a second", {S, S + "-002"}, S + "-003"},
      {"a stale work folder counts as 1", {S + ".tmp"}, S + "-002"},
      {"a stale numbered work folder", {S, S + "-004.tmp"}, S + "-005"},
      {"every trailing .tmp comes off", {S + "-007.tmp.tmp"}, S + "-008"},
      {"the largest, not the last", {S + "-010", S + "-003"}, S + "-011"},
      {"a plus sign is read", {S + "-+12"}, S + "-013"},
      {"wide numbers keep their digits", {S + "-1234"}, S + "-1235"},
      {"S-x and S- don't count", {S + "-x", S + "-", S + "-1x"}, S},
      {"an overflowing number doesn't count", {S + "-4294967296"}, S},
      {"the addition wraps at 32 bits", {S + "-4294967295"}, S + "-000"},
      {"a record left beside a backup", {S, S + ".snapshot.tmp"}, S + "-002"},
  };
  for (const auto& c : cases) EXPECT_EQ(next_backup_name(S, c.existing), c.name) << c.what;
}

TEST(ExtensionOf, IsTheTextAfterTheLastDot) {
  EXPECT_EQ(extension_of("a.tmp"), "tmp");
  EXPECT_EQ(extension_of(".tmp"), "tmp");
  EXPECT_EQ(extension_of("a.b.tmp"), "tmp");
  EXPECT_EQ(extension_of("a.tmp.x"), "x");
  // A final dot and no dot at all give the same empty answer.
  EXPECT_EQ(extension_of("a."), "");
  EXPECT_EQ(extension_of("notes"), "");
}

TEST(SiblingPath, NamesTheFolderBesideWithTheSuffix) {
  EXPECT_EQ(sibling_path("/s/Saved Games/Gloamreach", kRestoreSuffix), fs::path("/s/Saved Games/Gloamreach.vqz-restore"));
  EXPECT_EQ(sibling_path("Gloamreach", kReplacedSuffix), fs::path("Gloamreach.vqz-replaced"));
  // The byte E9 alone isn't UTF-8, so the name gets the three bytes of U+FFFD in its place before
  // the suffix is added.
  EXPECT_EQ(sibling_path("/s/caf\xe9", "-x"), fs::path("/s/caf\xEF\xBF\xBD-x"));
  EXPECT_EQ(sibling_path("/s/Gloamreach/", kRestoreSuffix), std::nullopt);
  EXPECT_EQ(sibling_path("/", kRestoreSuffix), std::nullopt);
  EXPECT_EQ(sibling_path("", kRestoreSuffix), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::game::saves
