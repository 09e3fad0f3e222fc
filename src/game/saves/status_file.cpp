/*
 * Reads two things from a save's status file: the player's progress and the name of the current
 * level. read_status fetches a bounded number of bytes, and a parser that touches no file works on
 * them; a failed read and a broken layout alike end as none. The two parsers differ in strictness:
 * progress needs the whole layout up to its last entry, the current level just the first name.
 */
#include "game/saves/status_file.h"

#include <algorithm>
#include <vector>

#include "common/little_endian.h"
#include "common/utf8_check.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

// At most `limit` bytes of the folder's status file; none when it can't be read.
std::optional<std::vector<std::uint8_t>> read_status(platform::Files& files, const fs::path& folder,
                                                     std::size_t limit) {
  auto file = files.open(folder / kStatusFile, platform::OpenMode::read);
  if (!file) return std::nullopt;
  auto size = files.size(*file);
  if (!size) return std::nullopt;
  // Sized by what the file says, but never past the limit: a file that grows
  // meanwhile is read up to the limit all the same.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*size + 1, limit)));
  std::size_t filled = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read into an empty span could return 0
    // and pass for the end of the file. The one byte added to the size lets an unchanged file end
    // without growing, and keeps the buffer from starting at zero, which doubling can't enlarge.
    if (filled == bytes.size()) {
      if (bytes.size() >= limit) break;
      bytes.resize(std::min(bytes.size() * 2, limit));
    }
    auto n = files.read(*file, std::span(bytes.data() + filled, bytes.size() - filled));
    if (!n) return std::nullopt;
    if (*n == 0) break;
    filled += *n;
  }
  bytes.resize(filled);
  return bytes;
}

bool is_name_character(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool begins_custom(std::span<const std::uint8_t> name) {
  return name.size() >= kCustomLevelPrefix.size() &&
         std::equal(kCustomLevelPrefix.begin(), kCustomLevelPrefix.end(), name.begin());
}

}  // namespace

std::optional<SaveProgress> parse_save_progress(std::span<const std::uint8_t> bytes) {
  const std::size_t size = bytes.size();
  // At least 121 bytes puts the start, 119, within the data; the position never passes size after
  // that, so size - at can't wrap round.
  if (size < kStatusMinimum || size > kStatusLimit) return std::nullopt;
  std::size_t at = kCurrentNameAt;
  // Each length and each field must lie wholly within the data.
  const auto take_u16 = [&]() -> std::optional<std::size_t> {
    if (size - at < 2) return std::nullopt;
    const std::size_t value = load_u16_le(bytes.data() + at);
    at += 2;
    return value;
  };
  const auto skip = [&](std::size_t n) {
    if (size - at < n) return false;
    at += n;
    return true;
  };
  const auto a = take_u16();
  if (!a || !skip(*a)) return std::nullopt;
  const auto b = take_u16();
  if (!b || !skip(*b)) return std::nullopt;
  if (size - at < 4) return std::nullopt;
  const std::uint32_t count = load_u32_le(bytes.data() + at);
  at += 4;
  // An entry takes 3 bytes or more, two for its length and one for its flag: 149 bytes leave room
  // for at most 10. A larger count is refused before the loop.
  if (count > (size - 119) / 3) return std::nullopt;
  SaveProgress progress;
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto c = take_u16();
    if (!c || size - at < *c) return std::nullopt;
    const auto name = bytes.subspan(at, *c);
    at += *c;
    if (!is_valid_utf8(name)) return std::nullopt;
    if (size - at < 1) return std::nullopt;
    const bool solved = bytes[at] != 0;
    at += 1;
    if (begins_custom(name)) {
      ++progress.custom;
    } else if (solved) {
      ++progress.solved;
    }
  }
  // Bytes left after the last entry are ignored.
  return progress;
}

std::optional<std::string> parse_current_level(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kStatusMinimum) return std::nullopt;
  const std::size_t length = load_u16_le(bytes.data() + kCurrentNameAt);
  // The name begins at 121, so "g1" needs 123 bytes.
  if (length == 0 || kStatusMinimum + length > bytes.size()) return std::nullopt;
  const auto name = bytes.subspan(kStatusMinimum, length);
  if (!std::all_of(name.begin(), name.end(), is_name_character)) return std::nullopt;
  return std::string(name.begin(), name.end());
}

std::optional<SaveProgress> read_save_progress(platform::Files& files, const fs::path& folder) {
  // One byte past the limit, so that a larger file reaches the parser too long and is refused, not
  // read as if it ended there.
  auto bytes = read_status(files, folder, kStatusLimit + 1);
  if (!bytes) return std::nullopt;
  return parse_save_progress(*bytes);
}

std::optional<std::string> save_current_level(platform::Files& files, const fs::path& save) {
  // The name lies within the first 121 + 65,535 bytes: reading no further
  // answers as the whole file would.
  auto bytes = read_status(files, save, kCurrentLevelReach);
  if (!bytes) return std::nullopt;
  return parse_current_level(*bytes);
}

}  // namespace tessaloom::game::saves
