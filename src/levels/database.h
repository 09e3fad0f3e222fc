// The levels database: every level of the user with its stored undo history,
// and the game's twelve slots, in `levels.db` in the application's data
// folder. One connection serves the whole process behind the `Levels` mutex;
// every statement the program runs against the file is in this module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "common/sqlite_db.h"
#include "levels/content.h"

namespace tessaloom::levels {

inline constexpr std::string_view kLevelsTarget = "tessaloom_lib::levels";
inline constexpr std::string_view kLevelsFileName = "levels.db";
inline constexpr std::uint8_t kSlotCount = 12;
// A stored history holds at most this many steps.
inline constexpr std::int64_t kMaxHistorySteps = 10'000;
inline constexpr int kBusyTimeoutMs = 5'000;

// A level's screenshot key as a listing computed it, for the level as it
// was at `updated_at`; none when that level had no screenshot.
struct HeldScreenshotKey {
  std::string updated_at;
  std::optional<std::string> key;
};

// The managed state: empty when the database couldn't be opened at start.
// `poisoned` is set when an operation was aborted while it held the lock;
// every later operation then refuses.
struct Levels {
  std::mutex mutex;
  std::optional<sqlite::Connection> connection;
  bool poisoned = false;
  // By level id. Finding a screenshot and hashing it means parsing the whole
  // level's text, megabytes for a large level, and every window re-lists on
  // each change; a key is held until its level is saved or deleted, or a
  // listing sees the level changed by another process.
  std::unordered_map<std::string, HeldScreenshotKey> screenshot_keys;
};

struct LevelRecord {
  std::string id;
  LevelContent content;
  std::string created_at;
  std::string updated_at;
  // The stored JSON text of `content` when the operation wrote it (a save),
  // so that answering the record doesn't write the level again; empty when
  // the record was read.
  std::string content_text;
};

struct LevelSummary {
  std::string id;
  std::string name;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::string created_at;
  std::string updated_at;
  std::optional<std::uint8_t> slot;
  std::optional<std::string> screenshot;
  // 32 lower-case hex digits: the first 16 bytes of the screenshot's SHA-256.
  std::optional<std::string> screenshot_key;
};

struct HistoryStep {
  std::int64_t step = 0;
  Json state;
};

// How a save changes the stored history: afterwards exactly the steps
// `first`..`last` are stored, those in `write` with these states, and the
// present step is `cursor`.
struct HistoryChanges {
  std::vector<HistoryStep> write;
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t cursor = 0;
};

struct LevelHistory {
  std::vector<HistoryStep> steps;  // ascending by step
  std::int64_t cursor = 0;
};

struct SlottedLevel {
  std::uint8_t slot = 0;
  LevelContent content;
};

// Creates the folder with its missing parents, opens `levels.db` in it and
// brings its schema up to version 1.
Result<sqlite::Connection> open_levels_db(const std::filesystem::path& data_folder);

Result<LevelRecord> get_level(Levels& levels, std::string_view id);
// Newest update first. A screenshot whose key is in `known` is left out; its
// key stays.
Result<std::vector<LevelSummary>> list_levels(Levels& levels, std::span<const std::string> known);
Result<LevelRecord> save_level(Levels& levels, LevelContent content, const std::optional<HistoryChanges>& history);
Status delete_level(Levels& levels, std::string_view id);
// None when the level never saved a history.
Result<std::optional<LevelHistory>> read_level_history(Levels& levels, std::string_view id);
// Slot by slot in ascending order; fails as a whole when any level doesn't read.
Result<std::vector<SlottedLevel>> slotted_levels(Levels& levels);
// With no slot, takes the level out of the game.
Status set_level_slot(Levels& levels, std::string_view id, std::optional<std::uint8_t> slot);

// The key that `list_levels` gives a screenshot.
std::string screenshot_key(std::string_view screenshot);

}  // namespace tessaloom::levels
