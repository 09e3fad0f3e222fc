/*
 * Pins how ill-formed bytes are decoded and how type names are cleaned, using tables of small
 * inputs with the exact text expected.
 */
#include "game/schema/utf8_lossy.h"

#include <gtest/gtest.h>

#include "game/schema/type_names.h"
#include "game/schema/unicode_alnum.h"

namespace tessaloom::game {
namespace {

TEST(DecodeUtf8Lossy, ReplacesEachMaximalBadSubpartWithOneReplacement) {
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"abc", U"abc"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xFF", U"\uFFFD"},
      {"\xFF\xFE", U"\uFFFD\uFFFD"},
      {"\xE2\x82", U"\uFFFD"},           // cut short: one
      {"\xE2\x82x", U"\uFFFDx"},
      {"\xF0\x9F\x98", U"\uFFFD"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},     // overlong: each byte alone
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80\x80", U"\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(decode_utf8_lossy(bytes), text) << bytes;
    // Validity is derived from the expected text: a replacement character there means the input
    // was bad. That works only while no case spells out a real U+FFFD, which is well-formed.
    EXPECT_EQ(is_valid_utf8(bytes), text.find(U'\uFFFD') == std::u32string::npos) << bytes;
  }
}

TEST(CleanTypeName, KeepsUnicodeLettersAndDigitsOnly) {
  EXPECT_TRUE(is_unicode_alnum(U'\u00E9'));
  EXPECT_TRUE(is_unicode_alnum(U'\u0663'));   // Arabic-Indic digit three
  EXPECT_TRUE(is_unicode_alnum(U'\u2167'));   // Roman numeral eight (Nl)
  EXPECT_TRUE(is_unicode_alnum(U'\u00BD'));   // one half (No)
  EXPECT_TRUE(is_unicode_alnum(U'\u4E00'));
  // Not alphanumeric, yet an underscore survives cleaning because its replacement is an underscore
  // too.
  EXPECT_FALSE(is_unicode_alnum(U'_'));
  EXPECT_FALSE(is_unicode_alnum(U'\u00B7'));
  EXPECT_FALSE(is_unicode_alnum(U'\uFFFD'));
  EXPECT_FALSE(is_unicode_alnum(U'\U0001F600'));
  // The address is used only for an empty name; "---" turns into three underscores, which isn't
  // empty.
  EXPECT_EQ(clean_type_name("", 0x1400A0F0), "anon_1400a0f0");
  EXPECT_EQ(clean_type_name("---", 1), "___");
  EXPECT_EQ(clean_type_name("9lives", 1), "anon_9lives");
  EXPECT_EQ(clean_type_name("\xD9\xA3x", 1), "\xD9\xA3x");  // not an ASCII digit first
  // The literal is split so that the b isn't taken as another hex digit of the escape. Two bad
  // bytes make two underscores.
  EXPECT_EQ(clean_type_name("a\xFF\xFE" "b", 1), "a__b");
}

}  // namespace
}  // namespace tessaloom::game
