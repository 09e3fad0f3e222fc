// UTC calendar time from a count of seconds since 1970, in the proleptic
// Gregorian calendar. Log lines, rotated log names, archive names and ZIP
// entry times all print through this one conversion.
#pragma once

#include <chrono>
#include <cstdint>

namespace tessaloom {

struct CivilTime {
  std::int64_t year = 1970;
  std::uint32_t month = 1;   // 1 to 12
  std::uint32_t day = 1;     // 1 to 31
  std::uint32_t hour = 0;    // 0 to 23
  std::uint32_t minute = 0;  // 0 to 59
  std::uint32_t second = 0;  // 0 to 59
};

// Whole seconds since 1970-01-01 00:00:00 UTC; any fraction is dropped and a
// time before 1970 counts as 0.
std::int64_t whole_unix_seconds(std::chrono::system_clock::time_point time);

// The civil time of `seconds` since 1970 (negative counts as 0).
CivilTime civil_time_from_unix_seconds(std::int64_t seconds);

inline CivilTime civil_time(std::chrono::system_clock::time_point time) {
  return civil_time_from_unix_seconds(whole_unix_seconds(time));
}

}  // namespace tessaloom
