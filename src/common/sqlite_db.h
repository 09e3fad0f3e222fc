// A small owner of one SQLite connection: opening and closing, statements
// prepared once and reused from a cache, and transactions that roll back
// unless committed. Failures come back as SQLite's own message text.
//
// A connection is not safe for use from two threads at once: its owner
// serialises every use (it is opened without SQLite's own locking).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessaloom::sqlite {

class Connection;

// One use of a cached statement. Binding and stepping go through it; when it
// goes out of scope the statement is reset and its bindings cleared, ready
// for the next use. Parameters are numbered from 1, columns from 0.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Bound values are copied, so the arguments need not outlive the call.
  Status bind(int index, std::string_view text);
  Status bind(int index, std::int64_t value);
  Status bind_null(int index);

  // Steps once: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps until done, ignoring any rows, then resets the statement (its
  // bindings stay) so that it can run again.
  Status run();

  bool column_is_null(int column) const;
  bool column_is_text(int column) const;
  std::int64_t column_int(int column) const;
  // Valid until the next step or the end of this use.
  std::string_view column_text(int column) const;

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* handle);
  Error failure(int code) const;

  sqlite3_stmt* handle_;
};

// Opening flags: read-write, create when missing, URI names allowed, and no
// locking inside SQLite.
class Connection {
 public:
  static Result<Connection> open(const std::filesystem::path& file);

  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // A statement from the cache, prepared on its first use. Only one use of a
  // given statement may be alive at a time.
  Result<Statement> cached(std::string_view sql);
  // Runs one or more statements without caching them (schema, pragmas).
  Status execute(std::string_view sql);

  Status set_busy_timeout(int milliseconds);
  std::size_t cached_count() const { return cache_.size(); }

  sqlite3* raw() const { return db_; }

 private:
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  void close();

  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StatementDeleter>> cache_;
};

// A deferred transaction. Dropped without `commit`, or after a commit that
// failed, it rolls back.
class Transaction {
 public:
  // A read transaction: it takes the write lock only at its first write.
  static Result<Transaction> begin(Connection& connection);
  // A write transaction: it takes the write lock at once, waiting the busy
  // timeout for another writer. A deferred one that read first can't wait:
  // its snapshot would be stale, so SQLite fails it at once instead.
  static Result<Transaction> begin_immediate(Connection& connection);

  Transaction(Transaction&& other) noexcept : connection_(other.connection_) { other.connection_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  Status commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

}  // namespace tessaloom::sqlite
