#include "common/white_space.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(TrimWhiteSpace, TrimsOnlyWellFormedWhiteSpaceCharacters) {
  const struct {
    std::string_view text, trimmed;
  } cases[] = {
      {" \t\u3000a b\u2028\u0085\n", "a b"},
      {"\u00a0\u202f", ""},
      {"", ""},
      {"\u2020x\u2020", "\u2020x\u2020"},  // a dagger isn't space
      {"\xe0\x80\xa0x", "\xe0\x80\xa0x"},  // an overlong blank is no blank
      {"x\xe3\x80", "x\xe3\x80"},          // nor is the cut-off start of U+3000
      {"\x80 x \x80", "\x80 x \x80"},      // and stray bytes stay
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

}  // namespace
}  // namespace tessaloom
