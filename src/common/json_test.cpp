#include "common/json.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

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

}  // namespace
}  // namespace tessaloom
