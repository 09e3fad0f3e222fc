/*
 * Runs whole lines through format_log_line at one fixed time with one home folder, so each case
 * differs only in level, target and message. A second test checks the time text at its edges.
 */
#include "logs/line_format.h"

#include <gtest/gtest.h>

namespace tessaloom::logs {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

TEST(LogLineFormat, WritesTimeLevelTargetAndTheRedactedMessage) {
  // The 999 ms must be cut off, not rounded up to second 10.
  const auto at = system_clock::time_point(1741356309s + 999ms);  // 2025-03-07 14:05:09.999Z
  const std::optional<std::string> home = std::string("/home/ann");
  // In the UTF-8 cases each broken sequence becomes one replacement character: E9 before a plain
  // letter gives one, the cut pair F0 9F gives one, but C0 and AF can't belong together and give
  // two.
  const struct {
    Level level;
    std::string target, message, expected;
  } cases[] = {
      {Level::info, "tessaloom_lib", "Tessaloom 0.1.1 started",
       "2025-03-07 14:05:09Z INFO tessaloom_lib: Tessaloom 0.1.1 started"},
      {Level::warn, "tessaloom_lib::game::saves", "x", "2025-03-07 14:05:09Z WARN tessaloom_lib::game::saves: x"},
      {Level::error, "page", "main: ", "2025-03-07 14:05:09Z ERROR page: main: "},
      {Level::info, "t", "line one\nline two\r\n  at f()", "2025-03-07 14:05:09Z INFO t: line one\nline two\r\n  at f()"},
      {Level::error, "t", "couldn't open /home/ann/x?code=123&y=2",
       "2025-03-07 14:05:09Z ERROR t: couldn't open %USERPROFILE%/x?code=\u2026&y=2"},
      // Target and level are never redacted, only the message.
      {Level::info, "/home/ann?code=1", "", "2025-03-07 14:05:09Z INFO /home/ann?code=1: "},
      // A folder named in Latin-1, a cut character: the line is UTF-8 all the same.
      {Level::error, "t", "can't read /home/ann/Spi\xE9le/levels.package: cut \xF0\x9F",
       "2025-03-07 14:05:09Z ERROR t: can't read %USERPROFILE%/Spi\uFFFDle/levels.package: cut \uFFFD"},
      {Level::warn, "G\xC0\xAFk", "x", "2025-03-07 14:05:09Z WARN G\uFFFD\uFFFDk: x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_log_line(c.level, c.target, c.message, at, home), c.expected);
  }
}

TEST(LogLineFormat, PrintsAClockBefore1970AsTheEpoch) {
  // Ten seconds before the epoch is clamped to it.
  EXPECT_EQ(log_time_text(system_clock::time_point(-10s)), "1970-01-01 00:00:00Z");
  // The leap day of 2000, a century year that has one because 400 divides it.
  EXPECT_EQ(log_time_text(system_clock::time_point(951782400s)), "2000-02-29 00:00:00Z");
}

}  // namespace
}  // namespace tessaloom::logs
