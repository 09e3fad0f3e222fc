/*
 * Each test opens a fresh database file with one table whose CHECK accepts only values below 10.
 * The tests watch the effects of scope: dropping a transaction undoes its insert, and dropping a
 * statement makes it ready for another use. Row counts go through the statement cache, which is
 * why they also show up in the cached count.
 */
#include "common/sqlite_db.h"

#include <gtest/gtest.h>

#include "testing/scratch_folder.h"

namespace tessaloom::sqlite {
namespace {

Connection open_scratch(const testing::ScratchFolder& folder) {
  auto db = Connection::open(folder / "t.db");
  EXPECT_TRUE(db) << db.error().text;
  EXPECT_TRUE(db->execute("CREATE TABLE t (v INTEGER NOT NULL CHECK (v < 10))"));
  return std::move(*db);
}

std::int64_t count(Connection& db) {
  auto select = db.cached("SELECT count(*) FROM t");
  // An aggregate without GROUP BY gives one row even for an empty table, so the first step must be
  // true.
  EXPECT_TRUE(select && *select->step());
  return select->column_int(0);
}

TEST(SqliteTransaction, RollsBackWhenDroppedUncommittedAndKeepsWhatWasCommitted) {
  testing::ScratchFolder folder;
  // Declared after the folder, so the connection closes before the folder's destructor runs.
  Connection db = open_scratch(folder);
  {
    auto transaction = Transaction::begin(db);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_EQ(count(db), 0);
  {
    auto transaction = Transaction::begin(db);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(db.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(transaction->commit());
  }
  EXPECT_EQ(count(db), 1);
  // A new transaction can begin after either ending.
  EXPECT_TRUE(Transaction::begin(db));
}

TEST(SqliteStatement, RunsAgainWithNewBindingsAndAnswersSqlitesOwnMessage) {
  testing::ScratchFolder folder;
  Connection db = open_scratch(folder);
  {
    auto insert = db.cached("INSERT INTO t VALUES (?1)");
    ASSERT_TRUE(insert);
    for (std::int64_t v : {1, 2, 3}) {
      ASSERT_TRUE(insert->bind(1, v));
      ASSERT_TRUE(insert->run());
    }
    // 10 is the smallest integer the CHECK refuses. The failed run adds no row, so the count below
    // stays at 3.
    ASSERT_TRUE(insert->bind(1, std::int64_t{10}));
    auto refused = insert->run();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "CHECK constraint failed: v < 10");
  }
  EXPECT_EQ(count(db), 3);
  // The two entries are the INSERT and the count query; CREATE TABLE went through execute, which
  // caches nothing.
  EXPECT_EQ(db.cached_count(), 2u);

  auto bad = db.cached("SELECT absent FROM t");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text, "no such column: absent");
}

TEST(SqliteStatement, ReadsTextNullAndIntegersAndComesBackResetForTheNextUse) {
  testing::ScratchFolder folder;
  Connection db = open_scratch(folder);
  // The second round gets the same cached statement, left on a row by the first.
  for (int use = 0; use < 2; ++use) {
    auto select = db.cached("SELECT ?1, NULL, 7");
    ASSERT_TRUE(select);
    // The explicit length of 3 keeps the NUL in the middle, so this shows that text isn't cut
    // there.
    ASSERT_TRUE(select->bind(1, std::string_view("t\0x", 3)));
    ASSERT_TRUE(*select->step());
    EXPECT_EQ(select->column_text(0), std::string_view("t\0x", 3));
    EXPECT_TRUE(select->column_is_text(0));
    EXPECT_TRUE(select->column_is_null(1));
    EXPECT_EQ(select->column_int(2), 7);
    // Left mid-row: the end of the use resets it.
  }
}

}  // namespace
}  // namespace tessaloom::sqlite
