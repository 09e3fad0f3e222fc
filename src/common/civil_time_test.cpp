/*
 * Checks the calendar conversion as printed text, at the edges where it could slip by a day, and
 * then the file-name form built on it.
 */
#include "common/civil_time.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/file_timestamp.h"

namespace tessaloom {
namespace {

using std::chrono::system_clock;

std::string text(const CivilTime& t) {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The case 951782400 is day 11016, the last day of a 400-year era (doe 146096). There the year
// formula gives 145999 / 365 = 399; without its last term it would reach 400 and miss the leap
// day.
TEST(CivilTime, ConvertsSecondsSince1970ToTheUtcCalendar) {
  const struct {
    std::int64_t seconds;
    const char* expected;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},
      {-1, "1970-01-01 00:00:00"},  // before 1970 prints as the epoch
      {-86400LL * 365 * 100, "1970-01-01 00:00:00"},
      {315532800, "1980-01-01 00:00:00"},
      {946684799, "1999-12-31 23:59:59"},
      {951782400, "2000-02-29 00:00:00"},  // a 400-year leap day
      {1709251199, "2024-02-29 23:59:59"},
      {1709251200, "2024-03-01 00:00:00"},
      {4107499200 + 43200, "2100-03-01 00:00:00"},  // 2100 is no leap year
      {4354819199, "2107-12-31 23:59:59"},
      {4354819200, "2108-01-01 00:00:00"},
      {1741503902, "2025-03-09 07:05:02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(civil_time_from_unix_seconds(c.seconds)), c.expected) << c.seconds;
  }
}

TEST(CivilTime, DropsTheFractionAndClampsTimesBefore1970) {
  using namespace std::chrono_literals;
  // Rounding instead of dropping the fraction would give 1741503903.
  EXPECT_EQ(whole_unix_seconds(system_clock::time_point(1741503902s + 999ms)), 1741503902);
  EXPECT_EQ(whole_unix_seconds(system_clock::time_point(-1ms)), 0);
  // Cutting the fraction already turns -1ms into 0; this case needs the clamp, or it would give
  // -5000.
  EXPECT_EQ(whole_unix_seconds(system_clock::time_point(-5000s)), 0);
}

TEST(FileTimestamp, WritesTheUtcTimeInAFileNameSafeForm) {
  using namespace std::chrono_literals;
  EXPECT_EQ(file_timestamp(system_clock::time_point(1741503902s + 500ms)), "2025-03-09T07-05-02Z");
  EXPECT_EQ(file_timestamp(system_clock::time_point(-3s)), "1970-01-01T00-00-00Z");
  EXPECT_EQ(file_timestamp(system_clock::time_point(4354819199s)), "2107-12-31T23-59-59Z");
}

}  // namespace
}  // namespace tessaloom
