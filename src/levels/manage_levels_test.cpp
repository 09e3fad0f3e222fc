/*
 * Sets a close against an operation already using the connection on another thread. Atomic flags
 * tell each thread how far the other has got, and the main thread judges the outcome once both
 * have ended.
 */
#include "levels/manage_levels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "levels/with_connection.h"
#include "testing/levels_db.h"
#include "testing/scratch_folder.h"

namespace tessaloom::levels {
namespace {

using namespace std::chrono_literals;
using testing::level_id;
using testing::LevelsFixture;
using testing::named_level;

// At the end, a command on the runtime's threads may still be using the
// connection: the close waits for it, then every later one is refused.
TEST(CloseLevels, WaitsForTheOperationUnderWayAndRefusesEveryLaterOne) {
  LevelsFixture db;
  Levels& levels = *db.levels;
  std::atomic<bool> working = false;
  std::atomic<bool> closing = false;
  std::atomic<bool> closed = false;
  std::atomic<bool> closed_under_the_work = false;
  Status done;
  std::thread command([&] {
    done = with_connection(levels, [&](sqlite::Connection&) -> Status {
      working = true;
      // The deadline keeps a close that isn't reached from hanging the test.
      const auto until = std::chrono::steady_clock::now() + 10s;
      while (!closing && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
      // A close that doesn't wait is done well within this.
      const auto given = std::chrono::steady_clock::now() + 300ms;
      while (!closed && std::chrono::steady_clock::now() < given) std::this_thread::sleep_for(1ms);
      closed_under_the_work = closed.load();
      if (closed_under_the_work) return error("the connection was closed under the work");
      return {};
    });
  });
  // The closer starts after the work has the connection; started sooner, it could close first and
  // the work would be refused instead of waited for.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!working && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(working);
  std::thread closer([&] {
    // Raised before the call, because close_levels blocks while the work runs and the work is
    // waiting for this flag.
    closing = true;
    close_levels(levels);
    closed = true;
  });
  // `done` is a plain variable written by the command's thread, so it's read after the join.
  command.join();
  closer.join();
  EXPECT_FALSE(closed_under_the_work);
  EXPECT_TRUE(done) << done.error().text;
  EXPECT_EQ(get_level(levels, level_id(1)).error().text, "the levels database couldn't be opened");
  EXPECT_EQ(save_level(levels, named_level(level_id(1), "Late"), std::nullopt).error().text,
            "the levels database couldn't be opened");
  // A -wal or -shm file left beside the database would show up in this set.
  EXPECT_EQ(testing::names_in(db.folder.path()), (std::set<std::string>{"levels.db"}));
}

}  // namespace
}  // namespace tessaloom::levels
