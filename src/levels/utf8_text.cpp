/*
 * Walks UTF-8 text one code point at a time; counting and indexing both step through
 * next_code_point from the start, so each costs time in proportion to the text.
 */
#include "levels/utf8_text.h"

namespace tessaloom::levels {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// `pos` must be below the text's size. It moves on by at least one byte, so loops over it end.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b)) {
      // One byte is skipped, not the whole sequence, so the rest is read afresh: E2 82 41 gives
      // two replacements, then "A".
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (b & 0x3F);
  }
  pos += length;
  return value;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) next_code_point(text, pos);
  return count;
}

std::optional<char32_t> code_point_at(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < text.size(); ++i) {
    const char32_t c = next_code_point(text, pos);
    if (i == index) return c;
  }
  return std::nullopt;
}

}  // namespace tessaloom::levels
