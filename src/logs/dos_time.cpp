/*
 * Packs a UTC civil time into two 16-bit fields; years beyond the seven-bit range from 1980 yield
 * the default value.
 */
#include "logs/dos_time.h"

#include "common/civil_time.h"

namespace tessaloom::logs {

DosDateTime dos_date_time(std::int64_t unix_seconds) {
  const CivilTime t = civil_time_from_unix_seconds(unix_seconds);
  if (t.year < 1980 || t.year > 2107) return DosDateTime{};
  DosDateTime d;
  // Seconds lose their lowest bit: 14:05:09 stores 4 and reads back as 14:05:08.
  d.time = static_cast<std::uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  d.date = static_cast<std::uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  return d;
}

}  // namespace tessaloom::logs
