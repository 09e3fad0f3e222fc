/*
 * Parses and builds backup names from their characters alone, without touching the disk. The
 * fixed-position stamp check comes first in both stamp_to_iso and is_made_backup_name, which keeps
 * their later slices in range. next_backup_name reads numbers by other rules than
 * is_made_backup_name: it takes a plus sign and strips work suffixes, but ignores a number past 32
 * bits.
 */
#include "game/saves/names.h"

#include <fmt/format.h>

#include <limits>

#include "common/utf8_lossy.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// An unsigned 32-bit number: an optional "+", then digits only, no overflow.
std::optional<std::uint32_t> clash_number(std::string_view text) {
  // One sign at most comes off: "++2" leaves "+2", whose plus then fails the digit test.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so value is below 2^32 before the next multiplication and the
    // 64-bit sum can't overflow, however long the text.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

bool begins_with_stamp(std::string_view text) {
  if (text.size() < kStampLength) return false;
  for (std::size_t i = 0; i < kStampLength; ++i) {
    const char c = text[i];
    switch (i) {
      case 4:
      case 7:
      case 13:
      case 16:
        if (c != '-') return false;
        break;
      case 10:
        if (c != 'T') return false;
        break;
      case 19:
        if (c != 'Z') return false;
        break;
      default:
        if (!is_digit(c)) return false;
    }
  }
  return true;
}

std::optional<std::string> stamp_to_iso(std::string_view text) {
  if (!begins_with_stamp(text)) return std::nullopt;
  if (text.size() > kStampLength && is_continuation_byte(text[kStampLength])) return std::nullopt;
  // The hyphens at 13 and 16 are left out and colons put in: "2031-04-07T18", "05" and "09Z", the
  // last piece keeping its Z.
  return fmt::format("{}:{}:{}", text.substr(0, 13), text.substr(14, 2), text.substr(17, 3));
}

bool is_made_backup_name(std::string_view name) {
  if (!begins_with_stamp(name)) return false;
  std::string_view rest = name.substr(kStampLength);
  if (rest.empty()) return true;
  // A lone hyphen has to be refused here, as the loop below would accept an empty rest.
  if (rest.size() < 2 || rest.front() != '-') return false;
  rest.remove_prefix(1);
  for (char c : rest) {
    if (!is_digit(c)) return false;
  }
  return true;
}

std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

std::string next_backup_name(std::string_view stamp, const std::vector<std::string>& existing) {
  // Empty means no entry of this second, which differs from 0: an existing "-000" makes the next
  // name "-001".
  std::optional<std::uint32_t> largest;
  for (const auto& entry : existing) {
    std::string_view name = entry;
    while (name.ends_with(kWorkSuffix)) name.remove_suffix(kWorkSuffix.size());
    std::optional<std::uint32_t> number;
    if (name == stamp) {
      number = 1;
    } else if (name.size() > stamp.size() + 1 && name.starts_with(stamp) && name[stamp.size()] == '-') {
      // The length test above leaves at least one character after the hyphen.
      number = clash_number(name.substr(stamp.size() + 1));
    }
    if (number && (!largest || *number > *largest)) largest = number;
  }
  if (!largest) return std::string(stamp);
  // The addition wraps at 32 bits, as the number it is one above does.
  const std::uint32_t next = *largest + 1u;
  return fmt::format("{}-{:03}", stamp, next);
}

std::optional<fs::path> sibling_path(const fs::path& folder, std::string_view suffix) {
  // A path ending in a separator has an empty final name, so it is refused too.
  if (!folder.has_filename()) return std::nullopt;
  return folder.parent_path() / fmt::format("{}{}", path_text(folder.filename()), suffix);
}

}  // namespace tessaloom::game::saves
