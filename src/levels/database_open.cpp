// Opening the levels database and bringing its schema up to date.
#include <fmt/format.h>

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <system_error>
#include <thread>

#include "levels/database.h"

namespace tessaloom::levels {
namespace {

// Each migration is one block of SQL; its position plus one is the schema
// version it leads to. Append only: a released migration never changes.
constexpr std::array<std::string_view, 1> kMigrations = {
    R"sql(
CREATE TABLE levels (
  id TEXT PRIMARY KEY NOT NULL CHECK (length(id) = 36),
  content TEXT NOT NULL CHECK (json_valid(content)),
  name TEXT NOT NULL,
  columns INTEGER NOT NULL CHECK (columns BETWEEN 1 AND 99),
  "rows" INTEGER NOT NULL CHECK ("rows" BETWEEN 1 AND 99),
  history_step INTEGER,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  CHECK (json_extract(content, '$.id') = id)
) STRICT;
CREATE TABLE level_history (
  level_id TEXT NOT NULL REFERENCES levels (id) ON DELETE CASCADE,
  step INTEGER NOT NULL CHECK (step >= 0),
  state TEXT NOT NULL CHECK (json_valid(state)),
  PRIMARY KEY (level_id, step)
) STRICT, WITHOUT ROWID;
CREATE TABLE game_slots (
  slot INTEGER PRIMARY KEY NOT NULL CHECK (slot BETWEEN 1 AND 12),
  level_id TEXT NOT NULL UNIQUE REFERENCES levels (id) ON DELETE CASCADE
) STRICT;
)sql",
};

Result<std::int64_t> user_version(sqlite::Connection& db) {
  auto read = db.cached("PRAGMA user_version");
  if (!read) return read.error();
  auto row = read->step();
  if (!row) return row.error();
  if (!*row) return error("PRAGMA user_version answered no row");
  return read->column_int(0);
}

Status migrate(sqlite::Connection& db) {
  // The version is read inside the write transaction: read before it, two
  // processes opening a fresh file together would both see version 0, and
  // the second would fail on tables the first had just made.
  auto transaction = sqlite::Transaction::begin_immediate(db);
  if (!transaction) return transaction.error();
  auto version = user_version(db);
  if (!version) return version.error();
  // A negative version is no version this program wrote: treat it as newer.
  if (*version < 0 || *version > static_cast<std::int64_t>(kMigrations.size())) {
    return error("the levels database is from a newer version of Tessaloom");
  }
  for (auto i = static_cast<std::size_t>(*version); i < kMigrations.size(); ++i) {
    if (auto done = db.execute(kMigrations[i]); !done) return done.error();
    if (auto done = db.execute(fmt::format("PRAGMA user_version = {}", i + 1)); !done) return done.error();
  }
  return transaction->commit();
}

// Turning a fresh file to WAL upgrades a read lock to a write lock, and
// SQLite fails that upgrade at once rather than wait, since waiting could
// deadlock: two processes opening a new file together would see one of them
// fail with "database is locked". Retried here within the busy timeout.
Status use_wal(sqlite::Connection& db) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  while (true) {
    auto wal = db.execute("PRAGMA journal_mode = WAL");
    if (wal || (sqlite3_extended_errcode(db.raw()) & 0xff) != SQLITE_BUSY ||
        std::chrono::steady_clock::now() >= deadline) {
      return wal;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

Result<sqlite::Connection> open_levels_db(const std::filesystem::path& data_folder) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  if (ec) return error(fmt::format("can't create {}: {}", data_folder.string(), ec.message()));

  auto db = sqlite::Connection::open(data_folder / kLevelsFileName);
  if (!db) return db.error();
  if (auto set = db->set_busy_timeout(kBusyTimeoutMs); !set) return set.error();
  if (auto wal = use_wal(*db); !wal) return wal.error();
  if (auto on = db->execute("PRAGMA foreign_keys = ON"); !on) return on.error();
  if (auto migrated = migrate(*db); !migrated) return migrated.error();
  return db;
}

}  // namespace tessaloom::levels
