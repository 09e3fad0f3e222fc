/*
 * Pins down the rules for reading, judging and answering a browser's return, and for adding the
 * listener's port to a start URL. Most tests run a table of inputs through one function and print
 * the failing input. The tables lean on the edges: lines split between reads, broken UTF-8, odd
 * escapes, near-miss paths and states. The tests share no state, so they can run in any order.
 */
#include "browser_sign_in/callback_return.h"

#include <gtest/gtest.h>

#include "browser_sign_in/start_url.h"

namespace tessaloom::sign_in {
namespace {

TEST(RequestLineReader, PutsALineTogetherFromPiecesAndGivesUpPastTheLimit) {
  {
    RequestLineReader reader;
    // Nothing is reported until CR LF is complete; the CR that ends the next piece isn't enough.
    EXPECT_EQ(reader.feed("GET /call"), RequestLineReader::Step::more);
    EXPECT_EQ(reader.feed("back?state=S HTTP/1.1\r"), RequestLineReader::Step::more);
    EXPECT_EQ(reader.feed("\nHost: x\r\n"), RequestLineReader::Step::done) << "CR LF split over two pieces";
    EXPECT_EQ(reader.target(), "/callback?state=S");
  }
  {
    // Nine full pieces fit (the buffer reaches 9216 bytes); the tenth is refused.
    RequestLineReader reader;
    const std::string piece(kReadPiece, 'a');
    // Before the ninth call the buffer holds 8 * 1024 = 8192 bytes, which equals the limit and
    // doesn't exceed it.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(reader.feed(piece), RequestLineReader::Step::more) << i;
    // The buffer now holds 9216 bytes, so even the awaited line end is refused.
    EXPECT_EQ(reader.feed("\r\n"), RequestLineReader::Step::give_up);
  }
  {
    RequestLineReader reader;
    // 8000 bytes are under the limit, so the refusal on the next call comes from request_target
    // and not from the size.
    EXPECT_EQ(reader.feed(std::string(8000, 'a')), RequestLineReader::Step::more);
    EXPECT_EQ(reader.feed("\r\n"), RequestLineReader::Step::give_up) << "a line that isn't a GET";
  }
}

TEST(RequestTarget, TakesTheTargetOfAGetLineOnly) {
  struct Case {
    std::string buffer;
    std::optional<std::string> target;
  };
  // The method must be "GET" in capitals with exactly one space before a "/". Two spaces leave an
  // empty target, and a blank first line isn't skipped. The last row shows that a bad byte is
  // replaced and doesn't cause a refusal.
  const std::vector<Case> cases = {
      {"GET /callback?state=a HTTP/1.1\r\nHost: x\r\n", "/callback?state=a"},
      {"GET /x\r\n", "/x"},
      {"GET /first\nGET /second\r\n", "/first"},
      {"GET /a b c\r\n", "/a"},
      {"POST /callback HTTP/1.1\r\n", std::nullopt},
      {"get /callback HTTP/1.1\r\n", std::nullopt},
      {"GET  /callback HTTP/1.1\r\n", std::nullopt},
      {"GET callback HTTP/1.1\r\n", std::nullopt},
      {"GET\t/callback HTTP/1.1\r\n", std::nullopt},
      {"GET \r\n", std::nullopt},
      {"\r\nGET /callback HTTP/1.1\r\n", std::nullopt},
      {"GET /caf\xC3\xA9\xFF HTTP/1.1\r\n", "/caf\xC3\xA9\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(request_target(c.buffer), c.target) << c.buffer;
}

TEST(Utf8Lossy, ReplacesEachBrokenSequenceOnce) {
  struct Case {
    std::string in, out;
  };
  // U+FFFD in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // The count of replacements matters. E2 82 is a valid start cut short, so it gives one. In ED A0
  // 80 the A0 is outside the range ED allows, so ED is replaced alone, and A0 and 80, which can't
  // start a sequence, give one each. The literal "\xFF" "b" is split because the hex escape would
  // otherwise take in the "b", and the row with a NUL needs its explicit length.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xC3", r},
      {"\xE2\x82", r},
      {"\xE2\x82" "A", r + "A"},
      {"\xC0\xAF", r + r},
      {"\xED\xA0\x80", r + r + r},  // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(DecodeForm, DecodesPlusPercentAndKeepsTheLastOfARepeatedKey) {
  // "%zz" has no hex digits and "%4" lacks its second, so both stay as written. "%3D" is decoded
  // after the split at "=", which makes "=" itself a name.
  auto pairs = decode_form("state=a+b&code=%41%2b%zz%4&empty=&flag&&code2=%C3%A9&state2=x%FFy&k=1&k=2&=v&%3D=eq");
  EXPECT_EQ(pairs["state"], "a b");
  EXPECT_EQ(pairs["code"], "A+%zz%4");
  EXPECT_EQ(pairs["empty"], "");
  EXPECT_EQ(pairs["flag"], "");
  EXPECT_EQ(pairs["code2"], "\xC3\xA9");
  EXPECT_EQ(pairs["state2"], "x\xEF\xBF\xBDy");
  EXPECT_EQ(pairs["k"], "2");
  EXPECT_EQ(pairs[""], "v");
  EXPECT_EQ(pairs["="], "eq");
  // The two "k" pairs count once, and the empty piece in "&&" adds nothing.
  EXPECT_EQ(pairs.size(), 9u);
}

TEST(HttpResponse, IsThePageWithEscapedMessageAndItsByteLength) {
  // Text that already looks like an entity is escaped again, so the browser shows "&amp;" as it
  // was given; single quotes stay.
  EXPECT_EQ(escape_html(R"(<b a="1">Tom & 'Jerry'</b> &amp;)"),
            "&lt;b a=&quot;1&quot;&gt;Tom &amp; 'Jerry'&lt;/b&gt; &amp;amp;");
  const std::string body =
      "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tessaloom</title><style>body{font:16px/1.5 "
      "system-ui,sans-serif;max-width:36rem;margin:20vh auto;padding:0 1rem}</style></head><body><h1>Tessaloom</h1>"
      "<p>Caf\xC3\xA9 &lt;i&gt;</p></body></html>";
  EXPECT_EQ(http_response("200 OK", "Caf\xC3\xA9 <i>"),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(body.size()) +
                "\r\nCache-Control: no-store\r\nContent-Security-Policy: default-src 'none'; style-src "
                "'unsafe-inline'\r\nConnection: close\r\n\r\n" + body);
  // "Café <i>" takes 5 bytes for the word, 1 for the space and 9 for "&lt;i&gt;", 15 in all.
  EXPECT_EQ(body.size(), 228u + 15u) << "the page, and the message whose é counts two bytes";
}

TEST(JudgeReturn, AnswersByPathAndStateAndCarriesTheDecodedValues) {
  // The markup in `done` shows that judge_return hands messages on unescaped; escaping is the work
  // of http_response.
  const CallbackPages pages{"done <ok>", "failed"};
  struct Case {
    std::string target;
    std::string status;  // "" = closed without an answer
    // The defaults let rows that expect no outcome name just a target and a status.
    std::optional<std::string> code = std::nullopt, error = std::nullopt;
  };
  // The expected state is "S 1", so "S+1" and "S%201" both match, while "S+1+" decodes to a
  // trailing space and fails. Paths are compared exactly: case, a trailing slash, a doubled slash
  // or an escaped letter each give a 404. The control byte in the last row keeps the target from
  // being a URL.
  const std::vector<Case> cases = {
      {"/callback?state=S+1&code=C%2F1", "200 OK", "C/1", std::nullopt},
      {"/callback?code=C&state=S%201", "200 OK", "C", std::nullopt},
      {"/callback?state=S+1&error=access_denied", "200 OK", std::nullopt, "access_denied"},
      {"/callback?state=S+1&code=C&error=E", "200 OK", "C", "E"},
      {"/callback?state=S+1&code=", "200 OK", "", std::nullopt},
      {"/callback?state=S+1&code=1&code=2", "200 OK", "2", std::nullopt},
      {"/a/../callback?state=S+1&code=C", "200 OK", "C", std::nullopt},
      {"/callback?state=S+1&code=C#frag", "200 OK", "C", std::nullopt},
      {"/callback?code=C", "400 Bad Request"},
      {"/callback?state=s+1&code=C", "400 Bad Request"},
      {"/callback?state=S+1", "400 Bad Request"},
      {"/callback?state=S+1+&code=C", "400 Bad Request"},
      {"/callback", "400 Bad Request"},
      {"/Callback?state=S+1&code=C", "404 Not Found"},
      {"/callback/?state=S+1&code=C", "404 Not Found"},
      {"/%63allback?state=S+1&code=C", "404 Not Found"},
      {"//callback?state=S+1&code=C", "404 Not Found"},
      {"/", "404 Not Found"},
      {"/call\x01" "back?state=S+1&code=C", ""},
  };
  for (const auto& c : cases) {
    auto answer = judge_return(c.target, "S 1", pages);
    if (c.status.empty()) {
      EXPECT_FALSE(answer) << c.target;
      continue;
    }
    // An assertion, because the lines after it dereference the answer.
    ASSERT_TRUE(answer) << c.target;
    EXPECT_EQ(answer->status, c.status) << c.target;
    if (c.status == "200 OK") {
      ASSERT_TRUE(answer->outcome) << c.target;
      EXPECT_EQ(answer->outcome->code, c.code) << c.target;
      EXPECT_EQ(answer->outcome->error, c.error) << c.target;
      // Tests whether a code is present, so the row with an empty code expects the success page.
      EXPECT_EQ(answer->message, c.code ? pages.done : pages.failed) << c.target;
    } else {
      EXPECT_FALSE(answer->outcome) << c.target;
      EXPECT_EQ(answer->message, c.status == "404 Not Found" ? "Not found" : "Bad request") << c.target;
    }
  }
}

TEST(OutcomeJson, AlwaysWritesBothKeys) {
  // Compares the whole text, so leaving out a key whose value is null would fail.
  EXPECT_EQ(outcome_json({"c", std::nullopt}).dump(), R"({"code":"c","error":null})");
  EXPECT_EQ(outcome_json({std::nullopt, "e"}).dump(), R"({"code":null,"error":"e"})");
}

TEST(StartUrl, TakesHttpOrHttpsAndAppendsThePortAfterTheQuery) {
  struct Case {
    std::string in, out;  // "" = refused
  };
  // The port joins with "&" when there is a query and "?" when there isn't, and goes before a
  // fragment. The scheme comes back in lower case.
  const std::vector<Case> cases = {
      {"https://api.example.com/auth/steam/start?state=a%2Bb&challenge=c",
       "https://api.example.com/auth/steam/start?state=a%2Bb&challenge=c&port=4321"},
      {"http://127.0.0.1:9/auth/steam/start", "http://127.0.0.1:9/auth/steam/start?port=4321"},
      {"HTTPS://example.com/a?b#frag", "https://example.com/a?b&port=4321#frag"},
      {"ftp://example.com/a", ""},
      {"mailto:someone@example.com", ""},
      {"/auth/steam/start", ""},
      {"not a url", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto url = start_url_with_port(c.in, 4321);
    // The check and the function that builds the URL must agree on every row.
    EXPECT_EQ(is_start_url(c.in), !c.out.empty()) << c.in;
    if (c.out.empty()) {
      EXPECT_FALSE(url) << c.in;
    } else {
      ASSERT_TRUE(url) << c.in << ": " << url.error().text;
      EXPECT_EQ(*url, c.out);
    }
  }
}

}  // namespace
}  // namespace tessaloom::sign_in
