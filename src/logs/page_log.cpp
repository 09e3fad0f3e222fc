#include "logs/page_log.h"

namespace tessaloom::logs {

Level page_log_level(std::string_view level) {
  if (level == "warn") return Level::warn;
  if (level == "error") return Level::error;
  return Level::info;
}

std::string_view page_message_kept(std::string_view message, bool& cut) {
  // Count characters by their lead bytes and stop at the 4001st, so a huge
  // message is never walked past its kept part.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if ((static_cast<unsigned char>(message[i]) & 0xC0) == 0x80) continue;
    if (characters == kPageMessageLimit) {
      cut = true;
      return message.substr(0, i);
    }
    ++characters;
  }
  cut = false;
  return message;
}

std::string page_log_message(std::string_view label, std::string_view message) {
  bool cut = false;
  const std::string_view kept = page_message_kept(message, cut);
  std::string out;
  out.reserve(label.size() + 2 + kept.size() + 3);
  out.append(label);
  out.append(": ");
  out.append(kept);
  if (cut) out.append("\u2026");
  return out;
}

void write_page_log(std::string_view label, std::string_view level, std::string_view message) {
  write(page_log_level(level), "page", page_log_message(label, message));
}

}  // namespace tessaloom::logs
