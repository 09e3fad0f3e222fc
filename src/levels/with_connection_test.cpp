#include "levels/with_connection.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/levels_db.h"

namespace tessaloom::levels {
namespace {

using testing::level_id;
using testing::LevelsFixture;
using testing::named_level;

TEST(LevelsLock, AnOperationThatThrowsLeavesTheDatabaseUnusableForEveryLaterCall) {
  LevelsFixture db;
  Levels& levels = *db.levels;
  ASSERT_TRUE(save_level(levels, named_level(level_id(1), "Before"), std::nullopt));

  const Status thrown = with_connection(levels, [](sqlite::Connection& connection) -> Status {
    // Half-way through a write, as an operation that fails unexpectedly would be.
    if (auto begun = connection.execute("BEGIN IMMEDIATE; DELETE FROM game_slots"); !begun) return begun;
    throw std::runtime_error("the work broke off");
  });
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().text, "the work broke off");
  EXPECT_TRUE(levels.poisoned);

  // The lock itself was given back (nothing here waits), and every
  // operation now refuses before it touches the connection.
  const std::string unusable = "the levels database is unusable";
  const std::string id = level_id(1);
  EXPECT_EQ(get_level(levels, id).error().text, unusable);
  EXPECT_EQ(list_levels(levels, {}).error().text, unusable);
  EXPECT_EQ(save_level(levels, named_level(id, "After"), std::nullopt).error().text, unusable);
  EXPECT_EQ(delete_level(levels, id).error().text, unusable);
  EXPECT_EQ(read_level_history(levels, id).error().text, unusable);
  EXPECT_EQ(slotted_levels(levels).error().text, unusable);
  EXPECT_EQ(set_level_slot(levels, id, 1).error().text, unusable);
  const Status later = with_connection(levels, [](sqlite::Connection&) -> Status { return {}; });
  EXPECT_EQ(later.error().text, unusable);
}

}  // namespace
}  // namespace tessaloom::levels
