/*
 * Splits the time into UTC fields and prints them zero-padded, so names up to year 9999 sort by
 * time.
 */
#include "common/file_timestamp.h"

#include <fmt/format.h>

#include "common/civil_time.h"

namespace tessaloom {

std::string file_timestamp(std::chrono::system_clock::time_point time) {
  const CivilTime t = civil_time(time);
  return fmt::format("{:04}-{:02}-{:02}T{:02}-{:02}-{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace tessaloom
