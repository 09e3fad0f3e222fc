/*
 * Runs both redaction functions over tables of input and expected output, one for the profile path
 * and one for query values. The rows fix what is hidden and also what must stay readable, such as
 * near misses and the text behind a value.
 */
#include "logs/redact.h"

#include <gtest/gtest.h>

namespace tessaloom::logs {
namespace {

// Folding covers ASCII letters only: with the profile "/home/Zoë", "/home/zoë" is hidden but
// "/home/ZOË" stays, because the bytes of Ë and ë differ.
TEST(RedactPath, HidesTheProfilePathInEachOfItsFormsAndAnyAsciiCase) {
  const std::optional<std::string> windows = std::string(R"(C:\Users\Ann)");
  const std::optional<std::string> home = std::string("/home/ann");
  const std::optional<std::string> accented = std::string("/home/Zoë");
  const struct {
    // A reference to the profiles above, which outlive the table. The temporary made from
    // std::nullopt lives as long as the table, since brace initialization extends its lifetime.
    const std::optional<std::string>& profile;
    std::string text, expected;
  } cases[] = {
      {windows, R"(C:\Users\Ann\AppData\Local)", R"(%USERPROFILE%\AppData\Local)"},
      {windows, R"(c:\USERS\ANN\x)", R"(%USERPROFILE%\x)"},
      {windows, "C:/Users/Ann/x", "%USERPROFILE%/x"},
      {windows, R"({"p":"C:\\Users\\Ann\\x"})", R"({"p":"%USERPROFILE%\\x"})"},
      {windows, R"(C:\Users\Anna\x)", R"(%USERPROFILE%a\x)"},  // no boundary needed
      {windows, "C:\\Users/Ann", "C:\\Users/Ann"},             // mixed separators stay
      {windows, "KEEP Case C:\\users\\ann and C:/USERS/ANN", "KEEP Case %USERPROFILE% and %USERPROFILE%"},
      {home, "couldn't read /home/ann/.local/share/x: gone", "couldn't read %USERPROFILE%/.local/share/x: gone"},
      {home, "/HOME/ANN/x /home/ann/home/ann", "%USERPROFILE%/x %USERPROFILE%%USERPROFILE%"},
      {home, "/home/an", "/home/an"},
      {home, "", ""},
      {accented, "/home/Zoë/a /home/zoë/b /home/ZOË/c", "%USERPROFILE%/a %USERPROFILE%/b /home/ZOË/c"},
      {std::nullopt, R"(C:\Users\Ann\x /home/ann)", R"(C:\Users\Ann\x /home/ann)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact_path(c.text, c.profile), c.expected) << c.text;
  }
}

// An empty value gets the ellipsis too, so the output doesn't tell whether there was one. In
// "?code=a?state=b" the second key lies inside the first value and vanishes with it, which leaves
// one ellipsis. "&access_token=1" stays because the key must follow the delimiter directly.
TEST(RedactQuerySecrets, ReplacesTheValuesOfTheListedKeysUpToTheirEnd) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"GET /cb?code=abc&state=xyz", "GET /cb?code=\u2026&state=\u2026"},
      {"?code=", "?code=\u2026"},
      {"?code=&state=1", "?code=\u2026&state=\u2026"},
      {"?token=abc#top", "?token=\u2026#top"},
      {"(see ?token=abc)", "(see ?token=\u2026)"},
      {"?token=a b", "?token=\u2026 b"},
      {"?token=a\tb\nc", "?token=\u2026\tb\nc"},
      {"?token=a\u00a0b ?token=a\u3000b", "?token=\u2026\u00a0b ?token=\u2026\u3000b"},
      {"?code=a?state=b", "?code=\u2026"},  // "?" and "=" don't end a value
      {"?code=a=b", "?code=\u2026"},
      {"\"x?verifier=1\",'y&challenge=2'", "\"x?verifier=\u2026\",'y&challenge=\u2026'"},
      {"[?code=1] {?code=2} <?code=3> ?code=4; ?code=5,", "[?code=\u2026] {?code=\u2026} <?code=\u2026> ?code=\u2026; ?code=\u2026,"},
      {"?Code=abc ?codes=1 ?code &access_token=1", "?Code=abc ?codes=1 ?code &access_token=1"},
      {"x&token=1", "x&token=\u2026"},
      {"?preview=true&preview=false", "?preview=\u2026&preview=\u2026"},
      {"?state=Zoë😀x end", "?state=\u2026 end"},
      {"?state=ab\xff\xfe end", "?state=\u2026 end"},  // stray bytes are part of the value
      {"?&?&", "?&?&"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Prints the input on a mismatch, as the rows have no names.
    EXPECT_EQ(redact_query_secrets(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace tessaloom::logs
