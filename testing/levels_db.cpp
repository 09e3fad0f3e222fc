/*
 * Supplies sample levels and history changes, a fixture holding the program's own connection, and
 * SQL helpers that open a separate connection for each call. sql_value and sql_run both go through
 * sql_column. The database file must exist before a helper is called, which constructing the
 * fixture sees to.
 */
#include "testing/levels_db.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <stdexcept>

#include "testing/level_samples.h"

namespace tessaloom::testing {

// Values above 48 bits would make the last group longer than its 12 digits.
std::string level_id(std::uint64_t n) { return fmt::format("0191e5a2-7c3b-7d40-8e21-{:012x}", n); }

levels::LevelContent named_level(std::string id, std::string name) {
  levels::LevelContent level = small_level();
  level.id = std::move(id);
  level.name = std::move(name);
  return level;
}

// With first 5 and three states it writes steps 5, 6 and 7 and sets last and cursor to 7. Without
// states, last is first - 1.
levels::HistoryChanges history_of(std::int64_t first, const std::vector<Json>& states) {
  levels::HistoryChanges changes;
  for (std::size_t i = 0; i < states.size(); ++i) {
    changes.write.push_back({first + static_cast<std::int64_t>(i), states[i]});
  }
  changes.first = first;
  changes.last = first + static_cast<std::int64_t>(states.size()) - 1;
  changes.cursor = changes.last;
  return changes;
}

// `folder` is declared before `levels`, so it is ready here and is destroyed after the fixture's
// reference to the connection.
LevelsFixture::LevelsFixture() {
  auto connection = levels::open_levels_db(folder.path());
  if (!connection) throw std::runtime_error(connection.error().text);
  levels->connection.emplace(std::move(*connection));
}

std::vector<std::string> sql_column(const std::filesystem::path& file, std::string_view sql) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error, not a new empty database. A failed open
  // can still leave a handle that needs closing.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("can't open " + file.string());
  }
  // Waits up to five seconds for a lock held by another connection.
  sqlite3_busy_timeout(db, 5000);
  std::vector<std::string> values;
  const std::string text(sql);
  const char* rest = text.c_str();
  while (rest && *rest) {
    sqlite3_stmt* statement = nullptr;
    // Compiles one statement and moves `rest` past it, so the loop runs a whole script; rows of
    // all statements land in one list.
    if (sqlite3_prepare_v2(db, rest, -1, &statement, &rest) != SQLITE_OK) {
      const std::string message = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error(message);
    }
    // Only blanks or a comment were left.
    if (!statement) break;
    int code;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      values.emplace_back(value ? value : "NULL");
    }
    // Done before the error check, because sqlite3_close refuses to close while a statement is
    // open.
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE) {
      const std::string message = sqlite3_errmsg(db);
      sqlite3_close(db);
      throw std::runtime_error(message);
    }
  }
  sqlite3_close(db);
  return values;
}

std::string sql_value(const std::filesystem::path& file, std::string_view sql) {
  auto values = sql_column(file, sql);
  if (values.size() != 1) throw std::runtime_error(fmt::format("{} rows from {}", values.size(), sql));
  return values[0];
}

void sql_run(const std::filesystem::path& file, std::string_view sql) { (void)sql_column(file, sql); }

}  // namespace tessaloom::testing
