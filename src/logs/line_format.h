// The form of one log line: "2025-03-07 14:05:09Z INFO tessaloom_lib: message"
// with the message redacted and made valid UTF-8. The file output adds the
// line feed.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "logs/log.h"

namespace tessaloom::logs {

std::string_view level_word(Level level);

// The time as "YYYY-MM-DD HH:MM:SSZ" in UTC, whole seconds.
std::string log_time_text(std::chrono::system_clock::time_point time);

std::string format_log_line(Level level, std::string_view target, std::string_view message,
                            std::chrono::system_clock::time_point time, const std::optional<std::string>& profile);

}  // namespace tessaloom::logs
