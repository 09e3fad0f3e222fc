// Lines from the web pages: each arrives through the command `log_page` with
// a level word and a message, and becomes one record with the target "page"
// whose message begins with the calling window's label.
#pragma once

#include <string>
#include <string_view>

#include "logs/log.h"

namespace tessaloom::logs {

inline constexpr std::size_t kPageMessageLimit = 4000;  // characters

// "warn" and "error" exactly; every other word is info.
Level page_log_level(std::string_view level);

// The message cut to its first 4000 characters (Unicode scalar values) with
// "…" appended when it was longer.
std::string_view page_message_kept(std::string_view message, bool& cut);

// "{label}: {message}", the message cut as above.
std::string page_log_message(std::string_view label, std::string_view message);

void write_page_log(std::string_view label, std::string_view level, std::string_view message);

}  // namespace tessaloom::logs
