/*
 * Follows the reader of Steam's text files from disk to value: a file is let in by size and
 * encoding, its text is split into lines, and each line is trimmed and matched against a quoted
 * key. The tests share no state, so their order doesn't matter, and only the file test touches the
 * disk.
 */
#include "platform/vdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/steam_tree.h"

namespace tessaloom::platform {
namespace {

TEST(VdfQuotedValue, ReadsOneLineByTheQuotedKey) {
  struct Case {
    std::string line;
    // Optional, so that an empty value (`""`) stays distinct from a line that has no value at all.
    std::optional<std::string> value;
  };
  // Backslashes are halved twice: `D:\\\\Games` in this source is `D:\\Games` in the line and
  // `D:\Games` in the value.
  const std::vector<Case> cases = {
      {"\t\t\"path\"\t\t\"/home/ada/SteamLibrary\"", "/home/ada/SteamLibrary"},
      {"  \"path\"   \"D:\\\\Games\\\\SteamLibrary\"  ", "D:\\Games\\SteamLibrary"},
      {"\"path\" \"a\\\\\\\\b\"", "a\\\\b"},             // four backslashes become two
      {"\"path\" \"a\\b\\\"c\"", "a\\b\\\"c"},           // single backslashes and inner quotes stay
      {"\"path\"\t\"/lib\"\r", "/lib"},                 // a stray CR is white space
      {"\"path\"\t\"\"", ""},                           // an empty value
      {"\"path\"\t\"/lib\" // moved", std::nullopt},    // trailing text
      {"\"pathX\"\t\"/lib\"", std::nullopt},            // a longer key
      {"\"Path\"\t\"/lib\"", std::nullopt},             // case matters
      {"\"path\"", std::nullopt},                       // no value
      {"\"path\" \"", std::nullopt},                    // one quote is not a value
      {"\"path\" /lib", std::nullopt},                  // unquoted
      {"x \"path\" \"/lib\"", std::nullopt},            // the key must lead
      {"\u3000\"path\"\u00a0\"/lib\"\u2028", "/lib"},  // Unicode white space trims too
  };
  for (const auto& c : cases) {
    // The key's closing quote is part of the match, which is what keeps `"pathX"` out.
    EXPECT_EQ(vdf_quoted_value(c.line, "\"path\""), c.value) << c.line;
  }
}

TEST(VdfValues, CollectsEveryKeyLineInOrderWhateverItsNesting) {
  // The outer brace is never closed and the last line has no newline; neither may cost a value.
  const std::string text =
      "\"libraryfolders\"\r\n{\r\n\t\"0\"\r\n\t{\r\n\t\t\"path\"\t\t\"/one\"\r\n\t}\r\n"
      "\t\"1\" { }\r\n\t\t\"path\"\t\"/two\"\r\n\"path\" \"/three\"";
  // The key goes in bare here, unlike in vdf_quoted_value.
  EXPECT_EQ(vdf_values(text, "path"), (std::vector<std::string>{"/one", "/two", "/three"}));
  EXPECT_TRUE(vdf_values(text, "installdir").empty());
  EXPECT_TRUE(vdf_values("", "path").empty());
}

TEST(SplitLines, EndsLinesAtNewlinesAndDropsOneCarriageReturn) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(split_lines("a\r\nb\nc"), (Lines{"a", "b", "c"}));
  EXPECT_EQ(split_lines("a\n"), (Lines{"a"}));
  EXPECT_EQ(split_lines("a\n\nb\r\r\n"), (Lines{"a", "", "b\r"}));
  // Empty text has no lines, while a lone newline ends one empty line.
  EXPECT_EQ(split_lines(""), Lines{});
  EXPECT_EQ(split_lines("\n"), (Lines{""}));
}

TEST(TrimUnicodeSpace, TrimsOnlyWhiteSpaceAndLeavesBrokenBytesAlone) {
  EXPECT_EQ(trim_unicode_space(" \t\u2003x y\u0085\n"), "x y");
  EXPECT_EQ(trim_unicode_space("\xe2\x80"), "\xe2\x80");  // a cut-off character isn't white space
  // 0xA0 is also the last byte of U+00A0 in UTF-8, so trimming byte by byte would wrongly eat it.
  EXPECT_EQ(trim_unicode_space("\xa0x\xa0"), "\xa0x\xa0");  // nor is a bare continuation byte
  EXPECT_EQ(trim_unicode_space("  "), "");
}

TEST(ReadSteamTextFile, ReadsSmallUtf8FilesOnly) {
  testing::SteamTree tree;
  const auto file = [&](const char* name) { return tree.home() / name; };
  tree.write_file(file("good.vdf"), "\"path\" \"/caf\xc3\xa9\"\n");
  tree.write_file(file("latin1.vdf"), "\"path\" \"/caf\xe9\"\n");
  // Plain ASCII filler is valid UTF-8, so size alone decides: the limit itself passes, one byte
  // more doesn't.
  tree.write_file(file("big.vdf"), std::string(kSteamTextFileLimit + 1, 'x'));
  tree.write_file(file("limit.vdf"), std::string(kSteamTextFileLimit, 'x'));
  std::filesystem::create_directories(file("folder.vdf"));

  EXPECT_EQ(read_steam_text_file(file("good.vdf")), "\"path\" \"/caf\xc3\xa9\"\n");
  EXPECT_EQ(read_steam_text_file(file("latin1.vdf")), std::nullopt);
  EXPECT_EQ(read_steam_text_file(file("big.vdf")), std::nullopt);
  EXPECT_EQ(read_steam_text_file(file("limit.vdf"))->size(), kSteamTextFileLimit);
  EXPECT_EQ(read_steam_text_file(file("folder.vdf")), std::nullopt);
  EXPECT_EQ(read_steam_text_file(file("missing.vdf")), std::nullopt);
}

TEST(IsValidUtf8, RefusesOverlongSurrogateAndCutSequences) {
  EXPECT_TRUE(is_valid_utf8("plain \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
  // In order: "/" overlong in two bytes, the surrogate U+D800, a euro sign short of its last byte,
  // U+110000 (one past the last code point), and a byte UTF-8 never uses.
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe2\x82", "\xf4\x90\x80\x80", "\xff"}) {
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace tessaloom::platform
