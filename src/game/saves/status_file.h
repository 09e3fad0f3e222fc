// The game's save status file, "default/Status.sokoban_status" in a save
// (or a backup): the level the save is in and the player's progress. The
// layout is the game's; only the parts read here are known.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/files.h"

namespace tessaloom::game::saves {

inline constexpr std::string_view kStatusFile = "default/Status.sokoban_status";
inline constexpr std::size_t kCurrentNameAt = 119;  // u16 length, then the name
inline constexpr std::size_t kStatusMinimum = 121;
// The listing reads at most one byte past this, to tell a larger file.
inline constexpr std::size_t kStatusLimit = 16 * 1024 * 1024;
// The current level's name ends by here at the latest (121 + the largest u16).
inline constexpr std::size_t kCurrentLevelReach = kStatusMinimum + 0xFFFF;
// The game's names of this application's levels begin so.
inline constexpr std::string_view kCustomLevelPrefix = "vqz_";

struct SaveProgress {
  std::uint64_t solved = 0;  // solved levels of the game's own
  std::uint64_t custom = 0;  // entries of this application's levels, solved or not
  bool operator==(const SaveProgress&) const = default;
};

// From the status file's bytes; none when they break the layout.
std::optional<SaveProgress> parse_save_progress(std::span<const std::uint8_t> bytes);
// The current level's name from the file's first bytes; none when it is
// missing, empty, or holds anything but ASCII letters, digits, "-" and "_".
std::optional<std::string> parse_current_level(std::span<const std::uint8_t> bytes);

// From the folder's status file; none on any failure.
std::optional<SaveProgress> read_save_progress(platform::Files& files, const std::filesystem::path& folder);
std::optional<std::string> save_current_level(platform::Files& files, const std::filesystem::path& save);

}  // namespace tessaloom::game::saves
