// The one road to the levels database's connection: the `Levels` lock held
// for a whole operation, and the state's refusals before any work.
#pragma once

#include <exception>
#include <mutex>
#include <utility>

#include "common/result.h"
#include "common/sqlite_db.h"
#include "levels/database.h"

namespace tessaloom::levels {

// Runs `work` with the connection under the lock. An exception that escapes
// `work` leaves the lock broken for the rest of the run, as a thread that
// died holding it would: the operation may have stopped half-way through
// the state it guards, so every later call answers "the levels database is
// unusable".
template <class Work>
auto with_connection(Levels& levels, Work&& work) -> decltype(work(std::declval<sqlite::Connection&>())) {
  std::lock_guard lock(levels.mutex);
  if (levels.poisoned) return error("the levels database is unusable");
  if (!levels.connection) return error("the levels database couldn't be opened");
  try {
    return work(*levels.connection);
  } catch (const std::exception& ex) {
    levels.poisoned = true;
    return error(ex.what());
  }
}

}  // namespace tessaloom::levels
