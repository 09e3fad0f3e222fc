#include "logs/line_format.h"

#include <fmt/format.h>

#include "common/civil_time.h"
#include "common/utf8_lossy.h"
#include "logs/redact.h"

namespace tessaloom::logs {

std::string_view level_word(Level level) {
  switch (level) {
    case Level::error: return "ERROR";
    case Level::warn: return "WARN";
    case Level::info: return "INFO";
  }
  return "INFO";
}

std::string log_time_text(std::chrono::system_clock::time_point time) {
  const CivilTime t = civil_time(time);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}Z", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string format_log_line(Level level, std::string_view target, std::string_view message,
                            std::chrono::system_clock::time_point time, const std::optional<std::string>& profile) {
  // Only the message is redacted: time, level and target are ours. A path or
  // a library's text may hold bytes that aren't UTF-8; the line never does.
  const std::string redacted = redact_query_secrets(redact_path(utf8_lossy(message), profile));
  const std::string named = utf8_lossy(target);
  std::string line = log_time_text(time);
  line.reserve(line.size() + named.size() + redacted.size() + 16);
  line += ' ';
  line += level_word(level);
  line += ' ';
  line += named;
  line += ": ";
  line += redacted;
  return line;
}

}  // namespace tessaloom::logs
