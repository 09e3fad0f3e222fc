/*
 * Compares dump_json with utf8_lossy on the same bytes, as a value and as a key, so the two
 * replacements can't drift apart.
 */
#include "common/json_text.h"

#include <gtest/gtest.h>

#include "common/utf8_lossy.h"

namespace tessaloom {
namespace {

TEST(JsonText, ReplacesWhatIsntUtf8AsUtf8LossyDoes) {
  const std::string_view bytes[] = {
      "caf\xE9",          "a\x80\x80z",     "\xE2\x80z", "\xC0\xAF",         "\xED\xA0\x80",     "\xF4\x90\x80\x80",
      "end\xF0\x9F\x99", "\xFF\xFE",       "\xC3",      "\xF0\x9F\x99\xE2\x82\xAC", "plain \xC3\xA9",
  };
  for (std::string_view b : bytes) {
    const std::string text(b);
    // Plain quotes around the expected text are enough, since no sample holds a character that
    // JSON must escape.
    EXPECT_EQ(dump_json(Json(text)), "\"" + utf8_lossy(text) + "\"") << ::testing::PrintToString(text);
    Json keyed = Json::object();
    keyed[text] = Json::array({Json(text)});
    EXPECT_EQ(dump_json(keyed), "{\"" + utf8_lossy(text) + "\":[\"" + utf8_lossy(text) + "\"]}");
  }
  EXPECT_EQ(dump_json(Json{{"a", 1}}, 2), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace tessaloom
