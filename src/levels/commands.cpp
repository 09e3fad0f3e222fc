/*
 * Answers the page's level commands by reading the arguments, calling the database functions and
 * turning their records into JSON. Each body first fetches the shared state and arguments,
 * returning the first error it meets, and only then does its database work inside `guarded`. A
 * successful save, deletion or slot change is announced to the windows after the database call has
 * returned. Saving and deleting are tied through the editor windows: a save records which window
 * holds the level, and a deletion is refused while one does.
 */
#include "levels/commands.h"

#include <fmt/format.h>

#include "level_editor/windows.h"
#include "levels/content_read.h"
#include "levels/database.h"
#include "levels/records_json.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "transfer/level_files.h"

namespace tessaloom::levels {
namespace {

// Main-thread bodies run on the event loop, where nothing may escape.
template <class Body>
Result<Answer> guarded(Body&& body) {
  try {
    return body();
  } catch (const std::exception& ex) {
    // A thrown standard exception becomes an ordinary error answer carrying its text.
    return error(ex.what());
  }
}

Result<Answer> level_get(Call& call) {
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  auto id = call.text("id");
  if (!id) return id.error();
  return guarded([&]() -> Result<Answer> {
    auto record = get_level(**levels, *id);
    if (!record) return record.error();
    // The record is already JSON text, so it goes out as it stands instead of being built as a
    // Json value.
    return Answer{JsonText{level_record_json_text(*record)}};
  });
}

Result<Answer> level_list(Call& call) {
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  // Screenshot keys the caller already has pictures for; those rows come back with a null
  // screenshot. Absent, null and empty all give every picture.
  auto known = call.optional_text_list("known");
  if (!known) return known.error();
  return guarded([&]() -> Result<Answer> {
    auto summaries = list_levels(**levels, *known);
    if (!summaries) return summaries.error();
    Json list = Json::array();
    for (const auto& summary : *summaries) list.push_back(level_summary_json(summary));
    return Answer{std::move(list)};
  });
}

Result<Answer> level_history(Call& call) {
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  auto id = call.text("id");
  if (!id) return id.error();
  return guarded([&]() -> Result<Answer> {
    auto history = read_level_history(**levels, *id);
    if (!history) return history.error();
    return Answer{level_history_json(*history)};
  });
}

// Both arguments are read in full before the window is recorded, so a malformed call changes
// nothing.
Result<Answer> level_save(Call& call) {
  auto window = call.window();
  if (!window) return window.error();
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  auto content_json = call.member("content");
  if (!content_json) return content_json.error();
  auto content = level_content_from_json(*content_json);
  if (!content) return call.invalid("content", content.error().text);
  auto history_json = call.optional_member("history");
  if (!history_json) return history_json.error();
  std::optional<HistoryChanges> history;
  // Empty when `history` is absent or null; the level is then saved without history changes.
  if (*history_json) {
    auto read = history_changes_from_json(**history_json);
    if (!read) return call.invalid("history", read.error().text);
    history = std::move(*read);
  }

  AppHandle& app = call.app();
  // Copied because `content` is moved into the save below, while the failure log still needs the
  // id.
  const std::string id = content->id;
  // Whatever the save's outcome, the calling editor now holds this level.
  track_editor_window(app, *window, id);
  return guarded([&]() -> Result<Answer> {
    auto record = save_level(**levels, std::move(*content), history);
    if (!record) {
      // A gap is told to the caller but not logged. The match is on the error's text, so the two
      // must change together.
      if (record.error().text != "level_history_gap") {
        logs::error(kLevelsTarget, fmt::format("couldn't save level {}: {}", id, record.error().text));
      }
      return record.error();
    }
    // Equal times mark a level's first save; a later one keeps `created_at` and moves
    // `updated_at`.
    if (record->created_at == record->updated_at) {
      logs::info(kLevelsTarget, fmt::format("level {} created ({})", record->id, *window));
    }
    std::string answer = level_record_json_text(*record);
    announce_levels_changed(app);
    return Answer{JsonText{std::move(answer)}};
  });
}

Result<Answer> level_delete(Call& call) {
  AppHandle& app = call.app();
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  auto editors = call.state<EditorWindows>("editors");
  if (!editors) return editors.error();
  auto id = call.text("id");
  if (!id) return id.error();
  // Asked before the database is touched, and never while holding its lock.
  if (level_in_editor(**editors, *id)) return error("level_open");
  return guarded([&]() -> Result<Answer> {
    // An id that isn't stored counts as deleted too, so it is logged and announced like any other.
    if (auto deleted = delete_level(**levels, *id); !deleted) {
      logs::error(kLevelsTarget, fmt::format("couldn't delete level {}: {}", *id, deleted.error().text));
      return deleted.error();
    }
    logs::info(kLevelsTarget, fmt::format("level {} deleted", *id));
    announce_levels_changed(app);
    return Answer{};
  });
}

Result<Answer> level_set_slot(Call& call) {
  AppHandle& app = call.app();
  auto levels = call.state<Levels>("levels");
  if (!levels) return levels.error();
  auto id = call.text("id");
  if (!id) return id.error();
  // This range only makes the number fit a byte. 256 is refused here, whereas 13 passes and is
  // refused by `set_level_slot`, whose slots run from 1 to 12.
  auto slot_number = call.optional_integer("slot", 0, 255, "u8");
  if (!slot_number) return slot_number.error();
  std::optional<std::uint8_t> slot;
  // An absent or null `slot` leaves this empty, which takes the level out of the game.
  if (*slot_number) slot = static_cast<std::uint8_t>(**slot_number);
  return guarded([&]() -> Result<Answer> {
    if (auto set = set_level_slot(**levels, *id, slot); !set) {
      logs::warn(kLevelsTarget, fmt::format("couldn't set level {}'s game slot: {}", *id, set.error().text));
      return set.error();
    }
    if (slot) {
      logs::info(kLevelsTarget, fmt::format("level {} put in game slot {}", *id, *slot));
    } else {
      logs::info(kLevelsTarget, fmt::format("level {} taken out of the game", *id));
    }
    announce_levels_changed(app);
    return Answer{};
  });
}

}  // namespace

void announce_levels_changed(AppHandle& app) {
  if (auto sent = app.emit_all("levels-changed", nullptr); !sent) {
    logs::error(kLevelsTarget, fmt::format("couldn't announce a levels change: {}", sent.error().text));
  }
}

void add_level_commands(CommandTable& table) {
  table.add("level_get", level_get);
  table.add("level_list", level_list);
  table.add("level_history", level_history);
  table.add("level_save", level_save);
  table.add("level_delete", level_delete);
  table.add("level_set_slot", level_set_slot);
  transfer::add_level_file_commands(table);
}

}  // namespace tessaloom::levels
