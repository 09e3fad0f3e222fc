/*
 * Validation and decoding share one table of lead bytes, which gives the sequence length and the
 * range of the second byte. Checking that second byte is enough to shut out overlong forms,
 * surrogates and values above U+10FFFF, so no decoded value needs a range test afterwards. The
 * scan stops at the first fault, and the message function puts its position and length into words.
 */
#include "common/utf8_check.h"

#include <fmt/format.h>

namespace tessaloom {

namespace {

// The allowed range of the second byte after a lead byte; later
// continuation bytes are always 0x80..0xBF (Unicode table 3-7).
struct LeadRule {
  std::size_t length;
  std::uint8_t second_lo;
  std::uint8_t second_hi;
};

// No rule exists for bytes that can't start a multi-byte sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
// ASCII also gets none, so callers handle it first.
std::optional<LeadRule> lead_rule(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return LeadRule{2, 0x80, 0xBF};
  // E0 9F BF would spell U+07FF, which fits in two bytes; starting at A0 excludes such forms.
  if (b == 0xE0) return LeadRule{3, 0xA0, 0xBF};
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return LeadRule{3, 0x80, 0xBF};
  // ED A0 80 would be U+D800, the first surrogate.
  if (b == 0xED) return LeadRule{3, 0x80, 0x9F};
  if (b == 0xF0) return LeadRule{4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return LeadRule{4, 0x80, 0xBF};
  if (b == 0xF4) return LeadRule{4, 0x80, 0x8F};
  return std::nullopt;
}

}  // namespace

std::optional<Utf8Fault> find_utf8_fault(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const auto rule = lead_rule(lead);
    if (!rule) return Utf8Fault{i, 1};
    for (std::size_t k = 1; k < rule->length; ++k) {
      // All bytes so far fitted, so more input might have completed the sequence.
      if (i + k >= n) return Utf8Fault{i, 0};
      const std::uint8_t b = bytes[i + k];
      const std::uint8_t lo = k == 1 ? rule->second_lo : 0x80;
      const std::uint8_t hi = k == 1 ? rule->second_hi : 0xBF;
      // The offending byte isn't counted, as it may start a character itself: E2 82 'x' fails at k
      // = 2 and reports length 2.
      if (b < lo || b > hi) return Utf8Fault{i, k};
    }
    i += rule->length;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) {
  return is_valid_utf8(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<char32_t> utf8_char_at(std::string_view text, std::size_t at, std::size_t& length) {
  length = 1;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  // `at` must be below text.size(); it isn't checked here.
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return lead;
  const auto rule = lead_rule(lead);
  if (!rule || at + rule->length > text.size()) return std::nullopt;
  // The lead keeps its payload bits and each later byte adds six: E2 82 AC goes 0x2, 0x82, 0x20AC.
  char32_t value = lead & (rule->length == 2 ? 0x1F : rule->length == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < rule->length; ++k) {
    const std::uint8_t b = byte(at + k);
    if (b < (k == 1 ? rule->second_lo : 0x80) || b > (k == 1 ? rule->second_hi : 0xBF)) return std::nullopt;
    value = (value << 6) | (b & 0x3F);
  }
  length = rule->length;
  return value;
}

std::string utf8_fault_message(const Utf8Fault& fault) {
  if (fault.error_len == 0) return fmt::format("incomplete utf-8 byte sequence from index {}", fault.valid_up_to);
  return fmt::format("invalid utf-8 sequence of {} bytes from index {}", fault.error_len, fault.valid_up_to);
}

}  // namespace tessaloom
