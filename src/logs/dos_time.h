// MS-DOS date and time fields of a ZIP entry, from a UTC time. libzip only
// offers local-time conversions, so the export writes these fields itself.
#pragma once

#include <cstdint>

namespace tessaloom::logs {

struct DosDateTime {
  std::uint16_t time = 0;     // hour << 11 | minute << 5 | second / 2
  std::uint16_t date = 0x21;  // (year - 1980) << 9 | month << 5 | day
};

// The UTC civil time of `unix_seconds` (negative counts as 0); a time outside
// 1980-01-01 00:00:00 to 2107-12-31 23:59:59 gives 1980-01-01 00:00:00.
DosDateTime dos_date_time(std::int64_t unix_seconds);

}  // namespace tessaloom::logs
