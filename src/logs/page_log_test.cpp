/*
 * Checks how a page's message becomes a log record, first through the pure functions and then
 * through the command log_page sent to a fake app. An installed output function collects the
 * records in memory in place of a file. Records may arrive on another thread, so the collected
 * lines are guarded by a mutex, and the output is removed before the objects it captured go away.
 */
#include "logs/page_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "lib/command_table.h"
#include "testing/fake_app.h"

namespace tessaloom::logs {
namespace {

// Holds its own strings, because the output function is handed views that own nothing.
struct Captured {
  Level level;
  std::string target, message;
};

// Records what reaches the log's output instead of a file.
class PageLog : public ::testing::Test {
 protected:
  void SetUp() override {
    install_output([this](Level level, std::string_view target, std::string_view message) {
      std::lock_guard lock(mutex);
      lines.push_back({level, std::string(target), std::string(message)});
    });
  }
  // The installed function captures this, so it has to be gone before the fixture is destroyed.
  void TearDown() override { install_output(nullptr); }
  std::mutex mutex;
  std::vector<Captured> lines;
};

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Case, longer words and a trailing space all count as different words, so "Warn", "warning" and
// "error " fall back to info.
TEST(PageLogLevel, MapsOnlyTheExactWordsWarnAndError) {
  const struct {
    const char* word;
    Level level;
  } cases[] = {{"warn", Level::warn},    {"error", Level::error}, {"Warn", Level::info},  {"WARN", Level::info},
               {"warning", Level::info}, {"info", Level::info},   {"debug", Level::info}, {"", Level::info},
               {"error ", Level::info}};
  for (const auto& c : cases) EXPECT_EQ(page_log_level(c.word), c.level) << c.word;
}

// The emoji takes four bytes, so 4000 of them are 16,000 bytes and still pass uncut. With 3999
// two-byte letters and "xy", the x is character 4000 and stays, while the y is cut and leaves the
// ellipsis.
TEST(PageLogMessage, CutsAfter4000CharactersAndCountsCharactersNotBytes) {
  const std::string ellipsis = "\u2026";
  const struct {
    std::string message, expected;
  } cases[] = {
      {"", "main: "},
      {std::string(4000, 'a'), "main: " + std::string(4000, 'a')},
      {std::string(4001, 'a'), "main: " + std::string(4000, 'a') + ellipsis},
      {std::string(100'000, 'a'), "main: " + std::string(4000, 'a') + ellipsis},
      {repeat("\U0001F600", 4000), "main: " + repeat("\U0001F600", 4000)},
      {repeat("\U0001F600", 5000), "main: " + repeat("\U0001F600", 4000) + ellipsis},
      {repeat("\u00e9", 3999) + "xy", "main: " + repeat("\u00e9", 3999) + "x" + ellipsis},
      {"Error: x\n    at f (main.js:1:2)", "main: Error: x\n    at f (main.js:1:2)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_log_message("main", c.message), c.expected) << c.message.size();
  }
}

TEST_F(PageLog, CommandWritesAPageRecordWithTheCallersLabel) {
  testing::FakeApp app;
  auto answer = testing::call_command(app, "log_page", Json{{"level", "error"}, {"message", "ERROR boom"}},
                                      "level-editor-3");
  // Two things are checked: that an answer came at all, and that it is a success and not an error.
  ASSERT_TRUE(answer && *answer);
  EXPECT_TRUE((*answer)->json().is_null());
  // No label is passed here, and the record below is expected to begin with "main". The empty
  // message still makes a line.
  answer = testing::call_command(app, "log_page", Json{{"level", "warning"}, {"message", ""}});
  ASSERT_TRUE(answer && *answer);

  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, Level::error);
  EXPECT_EQ(lines[0].target, "page");
  EXPECT_EQ(lines[0].message, "level-editor-3: ERROR boom");
  EXPECT_EQ(lines[1].level, Level::info);
  EXPECT_EQ(lines[1].message, "main: ");
}

// Three lines are sent without waiting in between. While "slow" sleeps for 300 ms, "beside" from
// the other window gets written, and "quick" has to wait for its own window's earlier line.
TEST(PageLogOrder, OneWindowsLinesKeepTheirOrderWhileOtherWindowsGoOn) {
  std::mutex mutex;
  std::vector<std::string> written;
  // The first line of main takes a while to write; a line sent after it must
  // still come after it, while another window's line needn't wait.
  install_output([&](Level, std::string_view, std::string_view message) {
    // The sleep comes before the lock is taken; sleeping under the lock would hold up the other
    // window's line as well.
    if (message.ends_with("slow")) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard lock(mutex);
    written.emplace_back(message);
  });
  testing::FakeApp app;
  std::vector<std::future<void>> answered;
  const auto send = [&](std::string label, std::string message) {
    const std::string args = Json{{"level", "info"}, {"message", message}}.dump();
    // The callback shares ownership of the promise, so it stays alive after send has returned and
    // until the answer comes.
    auto done = std::make_shared<std::promise<void>>();
    answered.push_back(done->get_future());
    ASSERT_TRUE(dispatch_command(app, CommandRequest{"log_page", std::move(label), false, Bytes(args.begin(), args.end())},
                                 [done](Result<Answer>) { done->set_value(); }));
  };
  send("main", "slow");
  send("main", "quick");
  send("level-editor-1", "beside");
  // The time limit turns a lost answer into a failure instead of a test that hangs.
  for (auto& a : answered) ASSERT_EQ(a.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // With all three answers in and the output removed, written can be read without the lock.
  install_output(nullptr);
  EXPECT_EQ(written, (std::vector<std::string>{"level-editor-1: beside", "main: slow", "main: quick"}));
}

// Both requests must fail with the exact text the page gets to see, and neither may leave a record
// behind.
TEST_F(PageLog, CommandRefusesMissingOrMistypedArgumentsWithoutALine) {
  testing::FakeApp app;
  auto missing = testing::call_command(app, "log_page", Json{{"level", "info"}});
  ASSERT_TRUE(missing && !*missing);
  EXPECT_EQ(missing->error().text,
            "invalid args `message` for command `log_page`: command log_page missing required key message");
  auto mistyped = testing::call_command(app, "log_page", Json{{"level", 3}, {"message", "x"}});
  ASSERT_TRUE(mistyped && !*mistyped);
  EXPECT_EQ(mistyped->error().text,
            "invalid args `level` for command `log_page`: invalid type: integer `3`, expected a string");
  std::lock_guard lock(mutex);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace tessaloom::logs
