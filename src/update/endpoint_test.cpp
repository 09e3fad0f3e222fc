/*
 * Checks both parts of building the update address against literal results. A table runs
 * update_endpoint over combinations of override and preview with one API address, and direct calls
 * check fill_placeholders. No request is sent, so the hosts need not exist.
 */
#include "update/endpoint.h"

#include <gtest/gtest.h>

namespace tessaloom::update {
namespace {

TEST(UpdateEndpoint, BuiltInAddressWithPreview) {
  struct Case {
    bool allow_override;
    std::optional<std::string> override_address;
    std::optional<std::string> preview;
    std::optional<std::string> expected;
  };
  // The braces must come back plain: parsing by libcurl may not encode them, and update_endpoint
  // doesn't fill them in.
  const std::string base = "https://api.example.test/api/update/{{target}}/{{arch}}/{{current_version}}";
  const Case cases[] = {
      {false, std::nullopt, "beta", base + "?preview=beta"},
      {false, std::nullopt, "", base},
      {false, std::nullopt, std::nullopt, base},
      {false, std::nullopt, "a b&c", base + "?preview=a+b%26c"},
      // The override is read but not allowed: the built-in address stands.
      {false, "https://elsewhere.test/update", "beta", base + "?preview=beta"},
      {true, "https://elsewhere.test/update", std::nullopt, "https://elsewhere.test/update"},
      {true, std::nullopt, "beta", std::nullopt},
      {true, "not a url", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Names a failing row by its two optional inputs, with a dash for an absent one.
    SCOPED_TRACE(c.override_address.value_or("-") + " / " + c.preview.value_or("-"));
    EXPECT_EQ(update_endpoint(c.allow_override, c.override_address, c.preview, "https://api.example.test"),
              c.expected);
  }
}

TEST(UpdateEndpoint, PlaceholdersPlainOrPercentEncoded) {
  EXPECT_EQ(fill_placeholders("https://h/api/update/{{target}}/{{arch}}/{{current_version}}?preview=b", "0.1.1"),
            "https://h/api/update/linux/x86_64/0.1.1?preview=b");
  // The hex digits are uppercase around target and lowercase around arch, since both must match.
  EXPECT_EQ(fill_placeholders("https://h/u/%7B%7Btarget%7D%7D/%7b%7barch%7d%7d/%7B%7Bcurrent_version%7D%7D", "1.0.0"),
            "https://h/u/linux/x86_64/1.0.0");
}

}  // namespace
}  // namespace tessaloom::update
