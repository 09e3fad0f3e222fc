/*
 * A Connection owns the database handle and a cache of prepared statements keyed by their SQL
 * text; a Statement only borrows one of them and resets it when its use ends. Transactions run
 * their BEGIN, COMMIT and ROLLBACK through that same cache. Failures are turned into an Error at
 * the call that met them, with the message copied out of SQLite before later calls can replace it.
 * A Connection must outlive, and stay in place under, the Statements and Transactions made from
 * it.
 */
#include "common/sqlite_db.h"

#include <sqlite3.h>

#include <climits>

namespace tessaloom::sqlite {
namespace {

// Opening can leave no handle at all when SQLite can't allocate one, so there is no connection to
// ask for a message.
Error db_failure(sqlite3* db) { return error(db ? sqlite3_errmsg(db) : "out of memory"); }

}  // namespace

// --- Statement ---------------------------------------------------------------

Statement::Statement(sqlite3_stmt* handle) : handle_(handle) {}

// Clearing the source matters: its destructor would otherwise reset the statement while the new
// owner is using it.
Statement::Statement(Statement&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Statement::~Statement() {
  if (!handle_) return;
  // Reset and not finalised, because the cache still owns the statement. Resetting also ends a
  // read left mid-row, which could otherwise hold its lock.
  sqlite3_reset(handle_);
  sqlite3_clear_bindings(handle_);
}

Error Statement::failure(int code) const {
  sqlite3* db = sqlite3_db_handle(handle_);
  return error(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

Status Statement::bind(int index, std::string_view text) {
  // The length is passed as an int, so a longer text is refused before the cast could change its
  // size.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return error(sqlite3_errstr(SQLITE_TOOBIG));
  const int code = sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (code != SQLITE_OK) return failure(code);
  return {};
}

Status Statement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(handle_, index, value);
  if (code != SQLITE_OK) return failure(code);
  return {};
}

Status Statement::bind_null(int index) {
  const int code = sqlite3_bind_null(handle_, index);
  if (code != SQLITE_OK) return failure(code);
  return {};
}

Result<bool> Statement::step() {
  const int code = sqlite3_step(handle_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return failure(code);
}

Status Statement::run() {
  for (;;) {
    auto row = step();
    // Returning here skips the reset below; the destructor does it when this use ends.
    if (!row) return row.error();
    if (!*row) break;
  }
  // Ready to be bound and run again within the same use.
  sqlite3_reset(handle_);
  return {};
}

bool Statement::column_is_null(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

bool Statement::column_is_text(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_TEXT; }

std::int64_t Statement::column_int(int column) const { return sqlite3_column_int64(handle_, column); }

std::string_view Statement::column_text(int column) const {
  // The text is fetched before its length, because fetching may convert the column and so change
  // the byte count. NULL gives an empty view, so use column_is_null to tell it from empty text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column))};
}

// --- Connection --------------------------------------------------------------

void Connection::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Result<Connection> Connection::open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    // The message belongs to the handle, so it is copied before the close. A failed open can still
    // leave a handle that needs closing.
    Error failure = db_failure(db);
    sqlite3_close(db);
    return failure;
  }
  // Later calls then return the detailed result codes, so a comparison with a primary code such as
  // SQLITE_BUSY must mask the low byte first.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(other.db_), cache_(std::move(other.cache_)) {
  other.db_ = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // This connection's own statements and handle go first; overwriting them would finalise the
    // statements only after db_ had been replaced and its old handle lost.
    close();
    db_ = other.db_;
    cache_ = std::move(other.cache_);
    other.db_ = nullptr;
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  cache_.clear();  // every statement is finalised before its connection closes
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Result<Statement> Connection::cached(std::string_view sql) {
  // The map is searched by std::string, so the view is copied once for both lookup and insertion.
  // Texts that differ only in spacing are separate entries.
  const std::string key(sql);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                        &statement, nullptr);
    if (code != SQLITE_OK) {
      sqlite3_finalize(statement);
      return db_failure(db_);
    }
    // SQL holding only blanks or comments prepares without an error but yields no statement.
    if (!statement) return error("empty statement");
    it = cache_.emplace(key, std::unique_ptr<sqlite3_stmt, StatementDeleter>(statement)).first;
  }
  // The handle stays owned by the cache, so two live uses of the same SQL would share bindings and
  // position.
  return Statement(it->second.get());
}

Status Connection::execute(std::string_view sql) {
  // sqlite3_exec reads up to a terminating NUL, which a string_view doesn't promise.
  const std::string text(sql);
  char* message = nullptr;
  const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) return {};
  Error failure = error(message ? message : sqlite3_errstr(code));
  // SQLite allocated the message, so SQLite must free it, after the text has been copied.
  sqlite3_free(message);
  return failure;
}

Status Connection::set_busy_timeout(int milliseconds) {
  if (sqlite3_busy_timeout(db_, milliseconds) != SQLITE_OK) return db_failure(db_);
  return {};
}

// --- Transaction -------------------------------------------------------------

Result<Transaction> Transaction::begin(Connection& connection) {
  auto begin = connection.cached("BEGIN DEFERRED");
  if (!begin) return begin.error();
  if (auto done = begin->run(); !done) return done.error();
  // The guard is made only once BEGIN has succeeded, so a failed start leaves nothing to roll
  // back. Temporaries moved from on the way out hold null and do nothing.
  return Transaction(connection);
}

Result<Transaction> Transaction::begin_immediate(Connection& connection) {
  auto begin = connection.cached("BEGIN IMMEDIATE");
  if (!begin) return begin.error();
  if (auto done = begin->run(); !done) return done.error();
  return Transaction(connection);
}

Status Transaction::commit() {
  auto commit = connection_->cached("COMMIT");
  if (!commit) return commit.error();
  if (auto done = commit->run(); !done) return done.error();
  // Cleared only after COMMIT succeeds; on either earlier return the destructor still rolls back.
  connection_ = nullptr;
  return {};
}

Transaction::~Transaction() {
  if (!connection_) return;
  // Only roll back a transaction that is still open: SQLite may already have
  // ended it on a failure of its own.
  if (sqlite3_get_autocommit(connection_->raw())) return;
  // A destructor has no way to return a failure, so the result is dropped.
  if (auto rollback = connection_->cached("ROLLBACK")) (void)rollback->run();
}

}  // namespace tessaloom::sqlite
