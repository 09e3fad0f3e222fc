/*
 * Trimming decodes one character at a time from each end and stops at the first that is malformed
 * or not white space. The result is a view into the caller's text, so it lives no longer than
 * that.
 */
#include "common/white_space.h"

#include <cstdint>

#include "common/utf8_check.h"

namespace tessaloom {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t length = 0;
  while (!text.empty()) {
    const auto c = utf8_char_at(text, 0, length);
    if (!c || !is_white_space(*c)) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    // Step back over at most three continuation bytes to the last character's start.
    std::size_t start = text.size() - 1;
    for (int i = 0; i < 3 && start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80; ++i) --start;
    const auto c = utf8_char_at(text, start, length);
    // The character must reach the very end: in " \x80" the space decodes but leaves a stray byte
    // after it, so both stay.
    if (!c || start + length != text.size() || !is_white_space(*c)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace tessaloom
