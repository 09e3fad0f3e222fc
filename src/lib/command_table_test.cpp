/*
 * Drives command calls from request to answer and compares the results, down to the exact wording
 * of rejections. The argument tests build a table of tiny bodies, one per reader, and send it raw
 * request text through run(), which waits for the answer whichever thread gives it. Other tests
 * cover bodies that throw or answer twice, and how an Answer becomes JSON. The rest use
 * call_command to try command names and the dispatcher's own commands on a FakeApp.
 */
#include "lib/command_table.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

#include "testing/fake_app.h"

namespace tessaloom {
namespace {

using testing::call_command;
using testing::call_command_bytes;
using testing::FakeApp;

// Empty on purpose: states are looked up by type, so a type of its own is all the "state" body
// needs.
struct Probe {};

// A table of argument readers, so every source can be tried with good and bad bodies.
CommandTable probe_table() {
  CommandTable t;
  t.add("text", [](Call& c) -> Result<Answer> {
    auto v = c.text("url");
    if (!v) return v.error();
    return Answer{Json(*v)};
  });
  t.add("opt_text", [](Call& c) -> Result<Answer> {
    auto v = c.optional_text("theme");
    if (!v) return v.error();
    // Absence becomes null here but the text "none" in "slot" below, which keeps a missing number
    // distinct from any number in the expected answers.
    return Answer{*v ? Json(**v) : Json(nullptr)};
  });
  t.add("slot", [](Call& c) -> Result<Answer> {
    auto v = c.optional_integer("slot", 0, 255, "u8");
    if (!v) return v.error();
    return Answer{*v ? Json(**v) : Json("none")};
  });
  t.add("known", [](Call& c) -> Result<Answer> {
    auto v = c.optional_text_list("known");
    if (!v) return v.error();
    return Answer{Json(*v)};
  });
  t.add("state", [](Call& c) -> Result<Answer> {
    auto v = c.state<Probe>("probe");
    if (!v) return v.error();
    return Answer{Json(true)};
  });
  t.add_task("task_text", [](Call& c) -> Result<Answer> {
    auto v = c.text("name");
    if (!v) return v.error();
    // Doubling the text shows that the answer was computed by the body on the pool: "ab" comes
    // back as "abab".
    return Answer{Json(*v + *v)};
  });
  t.add_task("channel", [](Call& c) -> Result<Answer> {
    auto ch = c.channel("events");
    if (!ch) return ch.error();
    return Answer{Json(ch->id)};
  });
  return t;
}

// Sends one raw body as window "main" and waits for its answer. Nothing comes back when the table
// doesn't know the name.
std::optional<Result<Answer>> run(FakeApp& app, const CommandTable& table, std::string name, std::string body,
                                  bool bytes = false) {
  // Shared because std::function needs a copyable callable and a promise can only be moved.
  auto promise = std::make_shared<std::promise<Result<Answer>>>();
  auto answer = promise->get_future();
  CommandRequest request{std::move(name), "main", bytes, Bytes(body.begin(), body.end())};
  // set_value throws when called a second time, so this responder also guards the rule of one
  // answer per call.
  if (!dispatch_with(table, app, std::move(request), [promise](Result<Answer> r) { promise->set_value(r); })) {
    // The responder was not called in this case, so waiting on the future would never end.
    return std::nullopt;
  }
  // Blocks until a task body has answered from the pool; main-thread bodies have already answered
  // by now.
  return answer.get();
}

TEST(CommandArguments, ReadEachSourceOrRejectWithTheTablesWords) {
  FakeApp app;
  app.states().manage(std::make_shared<Probe>());
  const auto table = probe_table();
  struct Case {
    std::string name, body;
    bool bytes;
    std::string expected;  // the answer as JSON text, or "!" + the rejection
  };
  // Null is a type mismatch for the required "url" but means none for the optional "theme". An
  // array body has no members, so it reports a missing key, and a repeated key is refused by the
  // parser before any reader looks it up. For "slot", 256 fails in the unsigned branch, -1 in the
  // signed one, and 1.5 is no integer at all.
  const std::vector<Case> cases = {
      {"text", R"({"url":"https://x"})", false, R"("https://x")"},
      {"text", R"({})", false, "!invalid args `url` for command `text`: command text missing required key url"},
      {"text", R"([1,2])", false, "!invalid args `url` for command `text`: command text missing required key url"},
      {"text", R"({"url":5})", false,
       "!invalid args `url` for command `text`: invalid type: integer `5`, expected a string"},
      {"text", R"({"url":null})", false, "!invalid args `url` for command `text`: invalid type: null, expected a string"},
      {"text", R"({"url":"a","url":"b"})", false, "!invalid args `url` for command `text`: duplicate field `url`"},
      {"text", "abc", true,
       "!invalid args `url` for command `text`: command text expected a value for key url but the IPC call used a "
       "bytes payload"},
      {"text", R"({"url":"a","extra":[1]})", false, R"("a")"},
      {"opt_text", R"({})", false, "null"},
      {"opt_text", R"({"theme":null})", false, "null"},
      {"opt_text", R"({"theme":"dark"})", false, R"("dark")"},
      {"opt_text", R"({"theme":true})", false,
       "!invalid args `theme` for command `opt_text`: invalid type: boolean `true`, expected a string"},
      {"slot", R"({})", false, R"("none")"},
      {"slot", R"({"slot":null})", false, R"("none")"},
      {"slot", R"({"slot":12})", false, "12"},
      {"slot", R"({"slot":256})", false, "!invalid args `slot` for command `slot`: invalid value: integer `256`, expected u8"},
      {"slot", R"({"slot":-1})", false, "!invalid args `slot` for command `slot`: invalid value: integer `-1`, expected u8"},
      {"slot", R"({"slot":1.5})", false,
       "!invalid args `slot` for command `slot`: invalid type: floating point `1.5`, expected u8"},
      {"known", R"({})", false, "[]"},
      {"known", R"({"known":null})", false, "[]"},
      {"known", R"({"known":["a","b"]})", false, R"(["a","b"])"},
      {"known", R"({"known":"a"})", false,
       "!invalid args `known` for command `known`: invalid type: string \"a\", expected a sequence"},
      {"task_text", R"({"name":"ab"})", false, R"("abab")"},
      {"task_text", R"({})", false,
       "!invalid args `name` for command `task_text`: command task_text missing required key name"},
      {"channel", R"({"events":"__channel__:42"})", false, "42"},
      {"channel", R"({"events":42})", false, "!invalid args `events` for command `channel`: expected a channel reference"},
      {"state", R"({})", false, "true"},
  };
  for (const auto& c : cases) {
    auto answer = run(app, table, c.name, c.body, c.bytes);
    ASSERT_TRUE(answer) << c.name;
    // No expected JSON text can begin with "!", so the mark is unambiguous; it is cut off before
    // the comparison.
    if (c.expected.starts_with("!")) {
      ASSERT_FALSE(*answer) << c.name << " " << c.body;
      EXPECT_EQ(answer->error().text, c.expected.substr(1)) << c.body;
    } else {
      ASSERT_TRUE(*answer) << c.name << " " << c.body << ": " << answer->error().text;
      EXPECT_EQ((*answer)->json().dump(), c.expected) << c.body;
    }
  }
}

TEST(CommandArguments, StateThatIsNotManagedYetIsRejected) {
  FakeApp app;
  // No Probe was managed on this app, so the lookup finds nothing. The body "{}" plays no part, as
  // state() doesn't read it.
  auto answer = run(app, probe_table(), "state", "{}");
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  EXPECT_EQ(answer->error().text, "state for `probe` of command `state` isn't managed yet");
}

TEST(CommandTable, ABodyThatThrowsStillAnswersOnceOnEitherThread) {
  FakeApp app;
  CommandTable table;
  // member() succeeds for {"n":5}; it is the conversion of 5 to a string that throws.
  auto throwing = [](Call& c) -> Result<Answer> {
    // A body that trips over a page's value the way nlohmann does.
    return Answer{Json(c.member("n")->get<std::string>())};
  };
  table.add("main_body", throwing);
  table.add_task("task_body", throwing);
  // Ignores its responder, so the only possible answer is the one the dispatcher gives after
  // catching the exception.
  table.add_queued("queued_body", [throwing](Call& c, Responder) { (void)throwing(c); });
  for (const char* name : {"main_body", "task_body", "queued_body"}) {
    auto answer = run(app, table, name, R"({"n":5})");
    ASSERT_TRUE(answer) << name;
    ASSERT_FALSE(*answer) << name;
    // Just a part of the library's message is matched, leaving its prefix and number free to vary.
    EXPECT_NE(answer->error().text.find("type must be string"), std::string::npos) << answer->error().text;
  }
  // A queued body's call keeps its first answer; the test's responder
  // would throw at a second one.
  table.add_queued("queued_twice", [](Call&, Responder respond) {
    // Three answers are attempted: 1, then 2, then the text of the exception. All of them happen
    // before dispatch_with returns, because a queued body starts on the calling thread, and only
    // the 1 gets through.
    respond(Answer{Json(1)});
    respond(Answer{Json(2)});
    throw std::runtime_error("after answering");
  });
  auto first = run(app, table, "queued_twice", "{}");
  ASSERT_TRUE(first && *first);
  EXPECT_EQ((*first)->json(), Json(1));
}

TEST(CommandAnswer, JsonTextIsSentAsWrittenAndReadsAsItsValue) {
  // Written text goes to the page unchanged, a value as compact JSON; both
  // are JSON answers, not bytes.
  const std::string written = R"({"id":"x", "content":{"b":1,"a":[2.0]}})";
  const Answer text{JsonText{written}};
  EXPECT_FALSE(text.is_bytes());
  EXPECT_EQ(text.json_text(), written);
  EXPECT_EQ(text.json(), Json::parse(written));
  const Answer value{Json::parse(written)};
  // Only the whitespace goes: "id" stays before "content" and "b" before "a", so Json keeps
  // members in the order they were written, and 2.0 stays a float.
  EXPECT_EQ(value.json_text(), R"({"id":"x","content":{"b":1,"a":[2.0]}})");
  EXPECT_EQ(Answer{}.json_text(), "null");
  EXPECT_TRUE((Answer{Bytes{1, 2}}.is_bytes()));

  // Bytes that aren't UTF-8 reach the page as U+FFFD, whichever way the answer was made.
  const Json odd = {{"name", "caf\xE9"}, {"rows", Json::array({"\xE2\x82", "ok"})}};
  const Answer written_odd{JsonText{"{\"name\":\"caf\xE9\",\"rows\":[\"\xE2\x82\",\"ok\"]}"}};
  // The lone E9 byte becomes one U+FFFD, and the cut-off sequence E2 82 becomes a single one too,
  // not one per byte. Both routes have to agree on this, though one cleans finished text and the
  // other a value.
  EXPECT_EQ(written_odd.json_text(), Answer{odd}.json_text());
  EXPECT_EQ(Answer{odd}.json_text(), "{\"name\":\"caf\xEF\xBF\xBD\",\"rows\":[\"\xEF\xBF\xBD\",\"ok\"]}");
}

// Different case, a trailing space and the empty name each miss: nothing is trimmed or folded
// before the lookup, and no answer is given at all, not even an error.
TEST(CommandTable, NamesMatchExactly) {
  FakeApp app;
  for (const char* name : {"APP_EXIT", "app_exit ", "nope", "", "level_save_files_pick"}) {
    EXPECT_FALSE(call_command(app, name, Json::object())) << name;
  }
}

TEST(ShellCommands, AppExitEndsWithCodeZero) {
  FakeApp app;
  auto answer = call_command(app, "app_exit", Json::object());
  // The command has to answer the page as well as set the exit code.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(app.exit_code(), 0);
}

TEST(ShellCommands, WebPageOpenAcceptsOnlyHttpsAndNormalises) {
  struct Case {
    std::string url, expected;  // the opened address, or "!" + the rejection
  };
  // Scheme and host are lowercased while the path keeps its case, outer spaces are dropped, and a
  // bare host gains "/". Text without a scheme fails as a relative URL, before the question of
  // https arises.
  const std::vector<Case> cases = {
      {"https://example.com/a?b=c", "https://example.com/a?b=c"},
      {"HTTPS://EXAMPLE.COM/Path", "https://example.com/Path"},
      {"  https://example.com  ", "https://example.com/"},
      {"http://example.com", "!not a web page"},
      {"mailto:someone@example.com", "!not a web page"},
      {"file:///etc/passwd", "!not a web page"},
      {"tessaloom://localhost/", "!not a web page"},
      {"example.com", "!relative URL without a base"},
      {"", "!relative URL without a base"},
  };
  for (const auto& c : cases) {
    // A new app for each case, so the opener's list holds nothing from earlier ones and its size
    // can be compared with 1.
    FakeApp app;
    auto answer = call_command(app, "web_page_open", Json{{"url", c.url}});
    ASSERT_TRUE(answer);
    if (c.expected.starts_with("!")) {
      ASSERT_FALSE(*answer) << c.url;
      EXPECT_EQ(answer->error().text, c.expected.substr(1));
      // A refused address must not reach the opener either.
      EXPECT_TRUE(app.opener_.urls.empty());
    } else {
      ASSERT_TRUE(*answer) << c.url << ": " << answer->error().text;
      ASSERT_EQ(app.opener_.urls.size(), 1u);
      EXPECT_EQ(app.opener_.urls[0], c.expected);
    }
  }
}

TEST(ShellCommands, WebPageOpenPassesTheOpenersFailureOn) {
  FakeApp app;
  app.opener_.fail_with = "no browser";
  auto answer = call_command(app, "web_page_open", Json{{"url", "https://example.com"}});
  ASSERT_TRUE(answer);
  ASSERT_FALSE(*answer);
  // The opener's text arrives bare, while the missing argument below carries the "invalid args"
  // wording: the prefix marks faults in the call, not in the work.
  EXPECT_EQ(answer->error().text, "no browser");
  auto missing = call_command(app, "web_page_open", Json::object());
  EXPECT_EQ(missing->error().text,
            "invalid args `url` for command `web_page_open`: command web_page_open missing required key url");
}

}  // namespace
}  // namespace tessaloom
