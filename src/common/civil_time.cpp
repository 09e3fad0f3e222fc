#include "common/civil_time.h"

namespace tessaloom {

std::int64_t whole_unix_seconds(std::chrono::system_clock::time_point time) {
  auto since = time.time_since_epoch();
  if (since.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(since).count();
}

CivilTime civil_time_from_unix_seconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400;
  const std::int64_t rest = seconds % 86400;

  // Days to a date over 400-year eras (146,097 days each), counting years
  // from March so the leap day falls at the end of a year.
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;  // z is never negative here
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;

  CivilTime t;
  t.year = yoe + 400 * era + (month <= 2 ? 1 : 0);
  t.month = static_cast<std::uint32_t>(month);
  t.day = static_cast<std::uint32_t>(day);
  t.hour = static_cast<std::uint32_t>(rest / 3600);
  t.minute = static_cast<std::uint32_t>(rest % 3600 / 60);
  t.second = static_cast<std::uint32_t>(rest % 60);
  return t;
}

}  // namespace tessaloom
