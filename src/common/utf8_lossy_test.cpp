#include "common/utf8_lossy.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(Utf8Lossy, KeepsWellFormedTextAndReplacesEachMaximalSubpart) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {"", ""},
      {"plain \xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x99\x82", "plain \xC3\xA9t\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x99\x82"},
      {"\xEF\xBB\xBF{}", "\xEF\xBB\xBF{}"},                  // a byte-order mark stays
      {"caf\xE9", "caf\xEF\xBF\xBD"},                        // Latin-1 byte
      {"a\x80\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBDz"},          // two lone continuations
      {"\xE2\x80z", "\xEF\xBF\xBDz"},                        // truncated three-byte sequence
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong form: two subparts
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"end\xF0\x9F\x99", "end\xEF\xBF\xBD"},                // cut off at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_lossy(c.bytes), c.text) << testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace tessaloom
