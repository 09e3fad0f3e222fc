// The operations on the levels database. Each one holds the `Levels` lock
// for its whole length, transaction included, so no two interleave.
#include "levels/database.h"

#include <fmt/format.h>

#include <unordered_map>
#include <unordered_set>

#include "common/hex.h"
#include "common/json_text.h"
#include "common/sha256.h"
#include "common/utf8_check.h"
#include "common/utf8_lossy.h"
#include "levels/content_write.h"
#include "levels/parse_level_content.h"
#include "levels/validation.h"
#include "levels/with_connection.h"

namespace tessaloom::levels {
namespace {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

// The whole error text, with nothing added, so a caller can compare it. get_level,
// read_level_history and set_level_slot answer with it; delete_level doesn't, as deleting an
// absent row is no error in SQL.
constexpr std::string_view kNotFound = "level_not_found";

// Turns the content column back into a level, for get_level and slotted_levels alike. The parser's
// message is kept behind a prefix that names the column, so a damaged row can be told from bad
// input to a save.
Result<LevelContent> stored_content(std::string_view text) {
  // Read as the list reads names: bytes that aren't UTF-8 (another program
  // wrote them) become U+FFFD, so the level still opens and saves back.
  std::string mended;
  // `text` may come to point into `mended`, which is why that string is declared outside the
  // branch: it has to outlive the parse below.
  if (!is_valid_utf8(text)) {
    mended = utf8_lossy(text);
    text = mended;
  }
  auto content = parse_level_content(text);
  if (!content) return error(fmt::format("column content holds no valid level: {}", content.error().text));
  return content;
}

// Copies the views into strings the record owns, so it can outlive the statement they were read
// from. The last member, which a save fills with the serialized text, stays empty here.
Result<LevelRecord> record_from(std::string_view id, std::string_view content, std::string_view created_at,
                                std::string_view updated_at) {
  auto parsed = stored_content(content);
  if (!parsed) return parsed.error();
  return LevelRecord{std::string(id), std::move(*parsed), std::string(created_at), std::string(updated_at), {}};
}

// Checks a change by itself, before the database is touched. The range first..last is inclusive
// and holds from 1 to kMaxHistorySteps steps: starting at 0, the highest `last` allowed is
// kMaxHistorySteps - 1. Whether the stored steps fill the range can't be known here; apply_history
// counts them.
bool history_change_fits(const HistoryChanges& h) {
  // With `first` >= 0 and `last` >= `first`, `last - first` can't overflow.
  if (h.first < 0 || h.last < h.first || h.last - h.first >= kMaxHistorySteps) return false;
  if (h.cursor < h.first || h.cursor > h.last) return false;
  // A step written outside the range would be deleted again by the trim in apply_history, so such
  // a change is refused instead of quietly losing a step.
  for (const auto& entry : h.write) {
    if (entry.step < h.first || entry.step > h.last) return false;
  }
  return true;
}

struct SavedTimes {
  std::string created_at;
  std::string updated_at;
};

// Only the two times come back: the content is the one just validated, so
// reading and parsing it again would double a large level's save.
Result<SavedTimes> upsert_level(Connection& db, const LevelContent& content, const std::string& text) {
  // An upsert, never INSERT OR REPLACE: replacing would delete the row first
  // and cascade to its history and slot.
  auto upsert = db.cached(R"sql(
INSERT INTO levels (id, content, name, columns, "rows") VALUES (?1, ?2, ?3, ?4, ?5)
ON CONFLICT (id) DO UPDATE SET
  content = excluded.content, name = excluded.name, columns = excluded.columns, "rows" = excluded."rows",
  updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
RETURNING created_at, updated_at)sql");
  if (!upsert) return upsert.error();
  // The name and size are also inside `text`. Their own columns let list_levels show them without
  // parsing the content, so they must be written together with it.
  if (auto b = upsert->bind(1, content.id); !b) return b.error();
  if (auto b = upsert->bind(2, text); !b) return b.error();
  if (auto b = upsert->bind(3, content.name); !b) return b.error();
  if (auto b = upsert->bind(4, static_cast<std::int64_t>(content.size.columns)); !b) return b.error();
  if (auto b = upsert->bind(5, static_cast<std::int64_t>(content.size.rows)); !b) return b.error();
  auto row = upsert->step();
  if (!row) return row.error();
  if (!*row) return error("the saved level row didn't come back");
  // Copied before the statement moves on: SQLite keeps a column's text just until the next step or
  // reset. The run() after it finishes the statement, which the single step left open on its
  // returned row, before the caller commits.
  SavedTimes times{std::string(upsert->column_text(0)), std::string(upsert->column_text(1))};
  if (auto rest = upsert->run(); !rest) return rest.error();
  return times;
}

// Brings the stored steps to exactly first..last, inside the caller's transaction. With steps 0 to
// 4 stored and a change of first 2, last 5 that writes step 5, the insert adds 5, the trim removes
// 0 and 1, and the count finds 2, 3, 4 and 5, which is 5 - 2 + 1 = 4. An error at any point
// returns before the caller's commit.
Status apply_history(Connection& db, const std::string& id, const HistoryChanges& history,
                     const std::vector<std::string>& states) {
  {
    auto put = db.cached(R"sql(
INSERT INTO level_history (level_id, step, state) VALUES (?1, ?2, ?3)
ON CONFLICT (level_id, step) DO UPDATE SET state = excluded.state)sql");
    if (!put) return put.error();
    // `states[i]` is the dumped text of `write[i]`, so the two lists must keep the same order and
    // length. If a step is listed twice, the later entry wins through the upsert.
    for (std::size_t i = 0; i < history.write.size(); ++i) {
      if (auto b = put->bind(1, id); !b) return b;
      if (auto b = put->bind(2, history.write[i].step); !b) return b;
      if (auto b = put->bind(3, states[i]); !b) return b;
      if (auto done = put->run(); !done) return done;
    }
  }
  {
    // Trims at both ends: old steps that fell out of the range, and steps past `last` that an
    // earlier save left there.
    auto trim = db.cached("DELETE FROM level_history WHERE level_id = ?1 AND (step < ?2 OR step > ?3)");
    if (!trim) return trim.error();
    if (auto b = trim->bind(1, id); !b) return b;
    if (auto b = trim->bind(2, history.first); !b) return b;
    if (auto b = trim->bind(3, history.last); !b) return b;
    if (auto done = trim->run(); !done) return done;
  }
  {
    auto count = db.cached("SELECT count(*) FROM level_history WHERE level_id = ?1");
    if (!count) return count.error();
    if (auto b = count->bind(1, id); !b) return b;
    auto row = count->step();
    if (!row) return row.error();
    // Steps are unique for a level, which the conflict target above requires, and the trim left
    // none outside the range. So a full count means no step is missing: for 2..5, finding 3 rows
    // instead of 4 is a gap.
    if (!*row || count->column_int(0) != history.last - history.first + 1) return error("level_history_gap");
  }
  auto cursor = db.cached("UPDATE levels SET history_step = ?1 WHERE id = ?2");
  if (!cursor) return cursor.error();
  if (auto b = cursor->bind(1, history.cursor); !b) return b;
  if (auto b = cursor->bind(2, id); !b) return b;
  return cursor->run();
}

// Validates, checks the history range and serializes before asking for the connection, so bad
// input never reaches the database and the lock isn't held during that work. With no `history`,
// the steps and cursor already stored stay as they are. On success the record carries the very
// text that was written.
Result<LevelRecord> save_checked(Levels& levels, LevelContent content, const std::optional<HistoryChanges>& history) {
  auto valid = validate_level_content(std::move(content));
  if (!valid) return valid.error();
  if (history && !history_change_fits(*history)) {
    return error("a level's history change must keep its present and written steps");
  }
  std::string text = serialize_level_content(*valid);
  std::vector<std::string> states;
  if (history) {
    states.reserve(history->write.size());
    for (const auto& entry : history->write) states.push_back(dump_json(entry.state));
  }

  return with_connection(levels, [&](Connection& db) -> Result<LevelRecord> {
    // list_levels trusts a held key while `updated_at` is unchanged, and that time has millisecond
    // precision. Two saves within one millisecond could share it, so the key is dropped outright.
    // If the save then fails, the cost is one more read of the screenshot.
    levels.screenshot_keys.erase(valid->id);
    auto transaction = Transaction::begin_immediate(db);
    if (!transaction) return transaction.error();
    auto times = upsert_level(db, *valid, text);
    if (!times) return times.error();
    if (history) {
      if (auto applied = apply_history(db, valid->id, *history, states); !applied) return applied.error();
    }
    if (auto committed = transaction->commit(); !committed) return committed.error();
    // The id is needed twice, in the record and within its content, so it's copied before the
    // content is moved out. Both moves wait until the commit has succeeded.
    std::string id = valid->id;
    return LevelRecord{std::move(id), std::move(*valid), std::move(times->created_at), std::move(times->updated_at),
                       std::move(text)};
  });
}

}  // namespace

// Depends on the screenshot's text alone, so equal screenshots share a key whatever their level.
// It takes the first 16 of the digest's 32 bytes, which gives 32 hex digits.
std::string screenshot_key(std::string_view screenshot) {
  const Sha256Digest digest = sha256(screenshot);
  std::string key;
  hex_lower(std::span(digest).first(16), key);
  return key;
}

Result<LevelRecord> get_level(Levels& levels, std::string_view id) {
  return with_connection(levels, [&](Connection& db) -> Result<LevelRecord> {
    auto select = db.cached("SELECT id, content, created_at, updated_at FROM levels WHERE id = ?1");
    if (!select) return select.error();
    if (auto b = select->bind(1, id); !b) return b.error();
    auto row = select->step();
    if (!row) return row.error();
    if (!*row) return error(std::string(kNotFound));
    // The record is built while the statement still stands on its row, because the column texts
    // are read from there.
    return record_from(select->column_text(0), select->column_text(1), select->column_text(2),
                       select->column_text(3));
  });
}

// Lists the levels, newest change first, and sends a screenshot only where the caller lacks it.
// `known` holds the screenshot keys the caller already has. A level whose key is held and known
// costs no read of its content; one whose key is held but unknown is read for the screenshot; one
// with no current key is read and hashed, and its screenshot is then dropped if the caller turns
// out to know it.
Result<std::vector<LevelSummary>> list_levels(Levels& levels, std::span<const std::string> known) {
  return with_connection(levels, [&](Connection& db) -> Result<std::vector<LevelSummary>> {
    // One read transaction, so the rows and the screenshots read for some of
    // them are of one moment even when another process writes the file.
    auto transaction = Transaction::begin(db);
    if (!transaction) return transaction.error();
    std::vector<LevelSummary> out;
    {
      // The left join keeps levels that have no slot, with a null in the last column. The id
      // settles the order of levels changed at the same millisecond. The rows are gathered in full
      // first, and the screenshots are read afterwards.
      auto select = db.cached(R"sql(
SELECT l.id, l.name, l.columns, l."rows", l.created_at, l.updated_at, s.slot
FROM levels AS l LEFT JOIN game_slots AS s ON s.level_id = l.id
ORDER BY l.updated_at DESC, l.id DESC)sql");
      if (!select) return select.error();
      for (;;) {
        auto row = select->step();
        if (!row) return row.error();
        if (!*row) break;
        LevelSummary s;
        s.id = select->column_text(0);
        s.name = select->column_text(1);
        s.columns = static_cast<std::uint32_t>(select->column_int(2));
        s.rows = static_cast<std::uint32_t>(select->column_int(3));
        s.created_at = select->column_text(4);
        s.updated_at = select->column_text(5);
        if (!select->column_is_null(6)) s.slot = static_cast<std::uint8_t>(select->column_int(6));
        out.push_back(std::move(s));
      }
    }

    // Keys of levels no longer listed, or listed as changed, are let go.
    std::unordered_map<std::string, HeldScreenshotKey> held;
    // Built aside and swapped in at the end, so an error on the way leaves the old keys in place.
    held.reserve(out.size());
    // Views into the caller's strings, not copies; they're used just within this call, while
    // `known` is still there.
    const std::unordered_set<std::string_view> known_keys(known.begin(), known.end());
    for (auto& summary : out) {
      const auto it = levels.screenshot_keys.find(summary.id);
      // The times must match because another process can save a level without touching this map. A
      // held entry may have no key, which records that the level has no screenshot and spares
      // reading it again.
      const bool is_held = it != levels.screenshot_keys.end() && it->second.updated_at == summary.updated_at;
      if (is_held) summary.screenshot_key = it->second.key;
      // A screenshot is read only when its key isn't held, or when the
      // caller doesn't know the key and so needs the screenshot itself.
      const bool caller_knows = summary.screenshot_key && known_keys.contains(*summary.screenshot_key);
      if (!is_held || (summary.screenshot_key && !caller_knows)) {
        // SQLite picks the one member out of the stored text, so the blocks and objects needn't be
        // parsed into a level for a listing.
        auto select = db.cached("SELECT json_extract(content, '$.screenshot') FROM levels WHERE id = ?1");
        if (!select) return select.error();
        if (auto b = select->bind(1, summary.id); !b) return b.error();
        auto row = select->step();
        if (!row) return row.error();
        if (!*row) return error("a listed level's row didn't come back");
        // A missing member comes back as SQL NULL. That, or a value that isn't a string, counts as
        // no screenshot rather than as an error.
        if (select->column_is_text(0)) summary.screenshot = std::string(select->column_text(0));
        if (!is_held) summary.screenshot_key = summary.screenshot ? std::optional(screenshot_key(*summary.screenshot))
                                                                 : std::nullopt;
        // For a key worked out just above, this is the first chance to see that the caller knows
        // it. The key stays in the summary so the caller can find its own copy.
        if (summary.screenshot_key && !known_keys.empty() && known_keys.contains(*summary.screenshot_key)) {
          summary.screenshot.reset();
        }
      }
      held.emplace(summary.id, HeldScreenshotKey{summary.updated_at, summary.screenshot_key});
    }
    if (auto committed = transaction->commit(); !committed) return committed.error();
    levels.screenshot_keys = std::move(held);
    return out;
  });
}

Result<LevelRecord> save_level(Levels& levels, LevelContent content, const std::optional<HistoryChanges>& history) {
  // Validating, serializing and dumping the history states can throw, for instance when memory
  // runs out. Callers expect failures as a Result, so the exception's text becomes the error.
  try {
    return save_checked(levels, std::move(content), history);
  } catch (const std::exception& ex) {  // thrown before the lock was taken
    return error(ex.what());
  }
}

Status delete_level(Levels& levels, std::string_view id) {
  return with_connection(levels, [&](Connection& db) -> Status {
    // Dropped with the level, so that a level saved later under the same id can't meet an old key.
    levels.screenshot_keys.erase(std::string(id));
    // The cascade takes the level's history rows and its slot with it.
    auto remove = db.cached("DELETE FROM levels WHERE id = ?1");
    if (!remove) return remove.error();
    if (auto b = remove->bind(1, id); !b) return b;
    return remove->run();
  });
}

// Has three answers: an error if the level doesn't exist, an empty optional if it exists but has
// no history cursor, and otherwise the cursor with its steps in ascending order. The first step's
// number needn't be 0, since saves trim old steps away.
Result<std::optional<LevelHistory>> read_level_history(Levels& levels, std::string_view id) {
  using Answer = Result<std::optional<LevelHistory>>;
  return with_connection(levels, [&](Connection& db) -> Answer {
    // One read transaction, so the cursor and the steps are of one moment
    // even when another process writes the file.
    auto transaction = Transaction::begin(db);
    if (!transaction) return transaction.error();
    LevelHistory history;
    {
      auto cursor = db.cached("SELECT history_step FROM levels WHERE id = ?1");
      if (!cursor) return cursor.error();
      if (auto b = cursor->bind(1, id); !b) return b.error();
      auto row = cursor->step();
      if (!row) return row.error();
      if (!*row) return error(std::string(kNotFound));
      // A null cursor means no history was saved with this level. Returning without a commit loses
      // nothing, as the transaction has only read.
      if (cursor->column_is_null(0)) return std::optional<LevelHistory>();
      history.cursor = cursor->column_int(0);
    }
    {
      auto steps = db.cached("SELECT step, state FROM level_history WHERE level_id = ?1 ORDER BY step");
      if (!steps) return steps.error();
      if (auto b = steps->bind(1, id); !b) return b.error();
      for (;;) {
        auto row = steps->step();
        if (!row) return row.error();
        if (!*row) break;
        auto state = parse_json_strict(steps->column_text(1));
        // One bad state fails the whole read. Skipping it would leave a gap in the steps, which
        // apply_history refuses to store.
        if (!state) return error(fmt::format("column state holds no valid JSON: {}", state.error().text));
        history.steps.push_back({steps->column_int(0), std::move(*state)});
      }
    }
    if (auto committed = transaction->commit(); !committed) return committed.error();
    return std::optional<LevelHistory>(std::move(history));
  });
}

// Returns the occupied slots in order, each with its number, because empty ones are left out: with
// slots 1 and 3 filled there are two entries. A single SELECT sees one moment of the database, so
// no transaction is opened. A level that can't be parsed fails the whole call.
Result<std::vector<SlottedLevel>> slotted_levels(Levels& levels) {
  return with_connection(levels, [&](Connection& db) -> Result<std::vector<SlottedLevel>> {
    auto select = db.cached(R"sql(
SELECT s.slot, l.content FROM game_slots AS s JOIN levels AS l ON l.id = s.level_id ORDER BY s.slot)sql");
    if (!select) return select.error();
    std::vector<SlottedLevel> out;
    for (;;) {
      auto row = select->step();
      if (!row) return row.error();
      if (!*row) break;
      auto content = stored_content(select->column_text(1));
      if (!content) return content.error();
      out.push_back({static_cast<std::uint8_t>(select->column_int(0)), std::move(*content)});
    }
    return out;
  });
}

// Puts a level in a slot, or takes it out of its slot if `slot` is empty. To move from slot 2 to
// slot 5, it checks that 5 is free, deletes the level's row for 2 and inserts one for 5. Another
// level is never pushed out. The level's `updated_at` isn't touched, so its place in the list and
// its held screenshot key stay valid.
Status set_level_slot(Levels& levels, std::string_view id, std::optional<std::uint8_t> slot) {
  if (slot && (*slot < 1 || *slot > kSlotCount)) return error(fmt::format("a slot is 1 to {}", kSlotCount));
  return with_connection(levels, [&](Connection& db) -> Status {
    // Immediate, because the checks below read before anything is written. Taking SQLite's write
    // lock first keeps another process from filling the slot or deleting the level between the
    // checks and the insert.
    auto transaction = Transaction::begin_immediate(db);
    if (!transaction) return transaction.error();
    {
      // Needed for clearing as well: without it, taking an unknown level out of its slot would
      // delete nothing and report success.
      auto exists = db.cached("SELECT 1 FROM levels WHERE id = ?1");
      if (!exists) return exists.error();
      if (auto b = exists->bind(1, id); !b) return b;
      auto row = exists->step();
      if (!row) return row.error();
      if (!*row) return error(std::string(kNotFound));
    }
    if (slot) {
      auto holder = db.cached("SELECT level_id FROM game_slots WHERE slot = ?1");
      if (!holder) return holder.error();
      if (auto b = holder->bind(1, static_cast<std::int64_t>(*slot)); !b) return b;
      auto row = holder->step();
      if (!row) return row.error();
      // A level that already holds this slot passes; its row is then deleted and inserted again
      // with the same values.
      if (*row && holder->column_text(0) != id) return error("slot_taken");
    }
    {
      // Must come before the insert, so that a level has one slot at most. With two, the join in
      // list_levels would list it twice.
      auto vacate = db.cached("DELETE FROM game_slots WHERE level_id = ?1");
      if (!vacate) return vacate.error();
      if (auto b = vacate->bind(1, id); !b) return b;
      if (auto done = vacate->run(); !done) return done;
    }
    if (slot) {
      auto put = db.cached("INSERT INTO game_slots (slot, level_id) VALUES (?1, ?2)");
      if (!put) return put.error();
      if (auto b = put->bind(1, static_cast<std::int64_t>(*slot)); !b) return b;
      if (auto b = put->bind(2, id); !b) return b;
      if (auto done = put->run(); !done) return done;
    }
    return transaction->commit();
  });
}

}  // namespace tessaloom::levels
