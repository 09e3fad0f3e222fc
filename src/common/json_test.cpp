#include "common/json.h"

#include <gtest/gtest.h>

#include "common/utf8_check.h"

namespace tessaloom {
namespace {

using namespace std::string_view_literals;

TEST(StrictJson, KeepsKeyOrderAndValues) {
  auto doc = parse_json_strict(R"({"b":1,"a":[true,null,"x",{"c":2.5}]})");
  ASSERT_TRUE(doc) << doc.error().text;
  EXPECT_EQ(doc->dump(), R"({"b":1,"a":[true,null,"x",{"c":2.5}]})");
}

TEST(StrictJson, RefusesBadDocuments) {
  struct Case {
    const char* text;
    const char* needle;
  };
  const Case cases[] = {
      {R"({"a":1,"a":2})", "duplicate field `a`"},
      {R"({"x":{"k":1,"k":1}})", "duplicate field `k`"},
      {R"({"a":1)", "parse error"},
      {"", "parse error"},
      {R"({"a":1} x)", "parse error"},
  };
  for (const auto& c : cases) {
    auto doc = parse_json_strict(c.text);
    ASSERT_FALSE(doc) << c.text;
    EXPECT_NE(doc.error().text.find(c.needle), std::string::npos) << c.text << " -> " << doc.error().text;
  }
}

TEST(StrictJson, SameKeyInSiblingObjectsIsFine) {
  EXPECT_TRUE(parse_json_strict(R"([{"a":1},{"a":2}])"));
}

TEST(StrictJson, DeepNestingIsRefusedNotACrash) {
  std::string deep(100000, '[');
  auto doc = parse_json_strict(deep);
  ASSERT_FALSE(doc);
  EXPECT_EQ(doc.error().text, "recursion limit exceeded");
}

// Bodies that aren't UTF-8 JSON text, as a conformance suite has them, and a
// well-formed character that the parser stops inside of.
const std::string_view kNotUtf8Documents[] = {
    "[\"\xFF\"]"sv,                    // a byte that is never UTF-8
    "[\"caf\xE9\"]"sv,                 // Latin-1
    "[\"\xC0\xAF\"]"sv,                // overlong form
    "[\"\xF0\x80\x80\xAF\"]"sv,        // overlong four-byte form
    "[\"\xED\xA0\x80\"]"sv,            // a surrogate encoded as UTF-8
    "[\"\xF4\xBF\xBF\xBF\"]"sv,        // above U+10FFFF
    "[\"\xE2\x82\"]"sv,                // truncated sequence
    "\"\xE2\x82"sv,                    // truncated at the very end
    "\xFE\xFF\x00[\x00]"sv,            // UTF-16 with its byte order mark
    "\xFF\xFE[\x00]\x00"sv,            // and little-endian
    "[t\xF0\x9F\x99\x82]"sv,           // an emoji cut by the failure's quote
    "{\"a\":1,\xF0\x9F\x99\x82:2}"sv,  // an emoji where a key starts
    "[1\xE2\x80\x94]"sv,               // a dash after a number
    "[\"'; expected \xE2\x82"sv,        // nlohmann's own words inside the quote,
    "[1 \"'; expected \xE2\x82"sv,      // and with an expectation after them
};

TEST(StrictJson, AFailureOnBytesThatArentUtf8IsUtf8AndQuotesNoInput) {
  for (std::string_view text : kNotUtf8Documents) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    auto doc = parse_json_strict(text);
    ASSERT_FALSE(doc);
    const std::string& failure = doc.error().text;
    EXPECT_TRUE(is_valid_utf8(failure)) << failure;
    EXPECT_TRUE(failure.starts_with("[json.exception.parse_error.101] parse error at line 1, column ")) << failure;
    EXPECT_EQ(failure.find("last read"), std::string::npos) << failure;
  }
}

TEST(StrictJson, AFailureKeepsWhatWasExpectedAndNoneOfTheInput) {
  struct Case {
    std::string_view text;
    const char* failure;  // after "parse error at line 1, column "
  };
  // The quoted input may hold nlohmann's own "'; expected ": only the
  // expectation of the failure's context is kept, never what was read.
  const Case cases[] = {
      {"{\"a\":1,\xFF:2}"sv, "8: syntax error while parsing object key - invalid literal; expected string literal"},
      {"{\"a\" \"x"sv, "8: syntax error while parsing object separator - invalid string: missing closing quote; "
                      "expected ':'"},
      {"{\"a\":1 \"x"sv, "10: syntax error while parsing object - invalid string: missing closing quote; "
                        "expected '}'"},
      {"[1 \"'; expected \xE2\x82"sv, "19: syntax error while parsing array - invalid string: ill-formed UTF-8 byte; "
                                     "expected ']'"},
      {"1 \"x"sv, "5: syntax error while parsing value - invalid string: missing closing quote; expected end of input"},
      {"[\"'; expected \xE2\x82"sv, "17: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
      {"\"'; expected end of input"sv, "26: syntax error while parsing value - invalid string: missing closing quote"},
      {"[1 \"'; expected ']"sv, "19: syntax error while parsing array - invalid string: missing closing quote; "
                              "expected ']'"},
      // nlohmann's "; last read: '" inside the quote: the text ends at its own one.
      {"[\"; last read: 'zz"sv, "19: syntax error while parsing value - invalid string: missing closing quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    auto doc = parse_json_strict(c.text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error().text, std::string("[json.exception.parse_error.101] parse error at line 1, column ") +
                                    c.failure);
  }
}

}  // namespace
}  // namespace tessaloom
