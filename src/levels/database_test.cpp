/*
 * Runs the levels database's operations against real files in scratch folders and checks both what
 * they answer and what they leave on disk. A test typically saves levels through the fixture's
 * connection, then reads or damages the rows with plain SQL over a separate connection, so that a
 * wrong answer can't hide a wrong row. Where locking matters, a forked child or a second SQLite
 * handle holds the file. Tests that open the fixture's file again first drop its connection.
 */
#include "levels/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

#include "common/json_text.h"
#include "common/sha256.h"
#include "levels/content_write.h"
#include "levels/validation.h"
#include "testing/level_samples.h"
#include "testing/levels_db.h"

namespace tessaloom::levels {
namespace {

using testing::history_of;
using testing::level_id;
using testing::LevelsFixture;
using testing::named_level;
using testing::sql_column;
using testing::sql_run;
using testing::sql_value;
using Strings = std::vector<std::string>;

// One text covers each broken range rule, so a failing case is told apart only by its label.
constexpr std::string_view kHistoryRefused = "a level's history change must keep its present and written steps";

// Times are millisecond text: a pause makes the next one differ.
void let_the_clock_move() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

// ASSERT macros can't be used in a function that returns a value. A failed save is therefore
// recorded and answered with an empty record, and the test runs on, so the first failure reported
// is the one to read.
LevelRecord save_ok(Levels& levels, const LevelContent& content,
                    const std::optional<HistoryChanges>& history = std::nullopt) {
  auto saved = save_level(levels, content, history);
  EXPECT_TRUE(saved) << saved.error().text;
  return saved ? *saved : LevelRecord{};
}

// Each step comes back as `step=state` with the state in its stored JSON form, so a string keeps
// its quotes: the number 1 at step 0 reads `0=1`, the string s0 reads `0="s0"`.
Strings stored_steps(const std::filesystem::path& file, const std::string& id) {
  return sql_column(file, "SELECT step || '=' || state FROM level_history WHERE level_id = '" + id + "' ORDER BY step");
}

// The cursor lives in the level's own row, not beside the steps, so a save can get one right and
// the other wrong; tests check it apart from `stored_steps`.
std::string stored_cursor(const std::filesystem::path& file, const std::string& id) {
  return sql_value(file, "SELECT history_step FROM levels WHERE id = '" + id + "'");
}

// The exit code of a child process, or -1 when it didn't exit by itself.
int exit_code_of(pid_t pid) {
  int status = 0;
  // Waiting also reaps the child, so a pid can be asked about only once; a second call finds no
  // child and answers -1.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Another process that takes the file's write lock, runs `sql` in that
// transaction, and commits after `hold`. Returns once the lock is held.
pid_t hold_write_lock_elsewhere(const std::filesystem::path& file, const std::string& sql,
                                std::chrono::milliseconds hold) {
  // The pipe carries one byte from the child once the lock is held, and the parent's read blocks
  // until then. The parent closes its own write end first: otherwise a child that died early would
  // never show as end of file, and the read would hang instead of answering -1.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    // The child opens a handle of its own because a SQLite connection must not be used across a
    // fork. It leaves by `_exit` on each path, so destructors and exit handlers copied from the
    // test process don't run twice. The codes 2 to 5 tell which step failed.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) ::_exit(2);
    if (sqlite3_exec(db, ("BEGIN IMMEDIATE; " + sql).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(3);
    if (::write(ready[1], "L", 1) != 1) ::_exit(4);
    // The byte is already sent, so the parent goes on with its test while this transaction still
    // holds the lock.
    std::this_thread::sleep_for(hold);
    ::_exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 5);
  }
  ::close(ready[1]);
  char byte = 0;
  if (pid < 0 || ::read(ready[0], &byte, 1) != 1) {
    ::close(ready[0]);
    return -1;
  }
  ::close(ready[0]);
  return pid;
}

// --- opening -------------------------------------------------------------------

TEST(OpenLevelsDb, CreatesMissingFoldersAndTheSchemaAtVersionOne) {
  testing::ScratchFolder scratch;
  const auto folder = scratch / "deep/er/data";
  {
    // The inner scope closes this connection before the checks, so they see what reached the file
    // rather than the state of an open connection.
    auto db = open_levels_db(folder);
    ASSERT_TRUE(db) << db.error().text;
  }
  const auto file = folder / "levels.db";
  EXPECT_EQ(sql_value(file, "PRAGMA user_version"), "1");
  // WAL mode is recorded in the file itself, so a different connection reports it too, unlike the
  // busy timeout or foreign keys, which each connection sets for itself.
  EXPECT_EQ(sql_value(file, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(sql_column(file, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"),
            (Strings{"game_slots", "level_history", "levels"}));
  // The pattern also matches `) STRICT, WITHOUT ROWID`, which is how the history table ends.
  EXPECT_EQ(sql_column(file, "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql LIKE '%) STRICT%'").size(),
            3u);
  EXPECT_EQ(sql_value(file, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger'"), "0");
  // SQLite makes indexes by itself for primary keys and UNIQUE columns and stores no SQL text for
  // them; the condition leaves those out and counts only indexes made by a statement.
  EXPECT_EQ(sql_value(file, "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL"), "0");
}

TEST(OpenLevelsDb, OpensAnExistingFileWithoutMigratingAgain) {
  LevelsFixture db;
  save_ok(*db.levels, named_level(level_id(1), "Kept"));
  db.levels->connection.reset();
  // Running the first migration again would fail on `CREATE TABLE levels`, so an opening that
  // succeeds already shows that it was skipped.
  auto again = open_levels_db(db.folder.path());
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_EQ(sql_value(db.file(), "SELECT name FROM levels"), "Kept");
  EXPECT_EQ(sql_value(db.file(), "PRAGMA user_version"), "1");
  EXPECT_EQ(sql_value(db.file(), "PRAGMA foreign_keys"), "0");  // per connection: ours sets it, this one doesn't
}

TEST(OpenLevelsDb, TwoProcessesOpeningAFreshFileTogetherBothGetAWorkingDatabase) {
  // Each round starts both openers at one moment on a file that doesn't
  // exist yet, so that both would find version 0 if either read it too early.
  for (int round = 0; round < 20; ++round) {
    testing::ScratchFolder scratch;
    // The pipe is a starting signal that nobody writes to. A child's read returns at end of file,
    // which comes only once each copy of the write end is closed: the parent's and both
    // children's. So neither opener can start before the other has been forked.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> openers;
    // Each opener saves under its own id, so two working databases add up to two rows in the count
    // below.
    for (std::uint64_t n = 1; n <= 2; ++n) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        char byte = 0;
        (void)::read(go[0], &byte, 1);  // returns when the parent closes its end
        // Each failure says what it was, so that a rare one can be read.
        const auto fail = [](int code, const std::string& text) {
          std::fprintf(stderr, "opener failed at step %d: %s\n", code, text.c_str());
          // `_exit` doesn't flush stdio buffers, so the message is pushed out before it.
          std::fflush(stderr);
          ::_exit(code);
        };
        auto db = open_levels_db(scratch.path());
        if (!db) fail(1, db.error().text);
        Levels levels;
        levels.connection = std::move(*db);
        if (auto saved = save_level(levels, named_level(level_id(n), "Both"), std::nullopt); !saved) {
          fail(2, saved.error().text);
        }
        if (auto listed = list_levels(levels, {}); !listed) fail(3, listed.error().text);
        ::_exit(0);
      }
      ASSERT_GT(pid, 0);
      openers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    // EXPECT rather than ASSERT, so that the second child is reaped even when the first one
    // failed. Both have ended before the file is read.
    for (const pid_t pid : openers) EXPECT_EQ(exit_code_of(pid), 0) << "round " << round;
    EXPECT_EQ(sql_value(scratch / "levels.db", "PRAGMA user_version"), "1");
    EXPECT_EQ(sql_value(scratch / "levels.db", "SELECT count(*) FROM levels"), "2");
  }
}

TEST(OpenLevelsDb, RefusesAFileFromANewerVersionAndLeavesItAlone) {
  // 2 is one past the only migration. -1 needs a refusal of its own: cast to an unsigned index, it
  // would be larger than the number of migrations, the loop would run none, and the file would
  // pass as up to date.
  for (const char* version : {"2", "-1"}) {
    LevelsFixture db;
    save_ok(*db.levels, named_level(level_id(1), "From today"));
    db.levels->connection.reset();
    sql_run(db.file(), std::string("PRAGMA user_version = ") + version);
    auto refused = open_levels_db(db.folder.path());
    ASSERT_FALSE(refused) << version;
    EXPECT_EQ(refused.error().text, "the levels database is from a newer version of Tessaloom");
    EXPECT_EQ(sql_value(db.file(), "PRAGMA user_version"), version);
    EXPECT_EQ(sql_value(db.file(), "SELECT name FROM levels"), "From today");
  }
}

TEST(OpenLevelsDb, SaysWhichFolderItCouldNotCreate) {
  testing::ScratchFolder scratch;
  // A plain file stands where a parent folder is needed, so creating the folders fails before
  // SQLite is involved.
  std::ofstream(scratch / "file") << "not a folder";
  const auto folder = scratch / "file/data";
  auto refused = open_levels_db(folder);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "can't create " + folder.string() + ": Not a directory");
}

TEST(OpenLevelsDb, PassesOnTheDatabaseErrorForAFileThatIsNoDatabase) {
  testing::ScratchFolder scratch;
  // The file needs contents: SQLite takes an empty file for a new database, while these bytes lack
  // its header.
  std::ofstream(scratch / "levels.db") << std::string(4096, 'x');
  auto refused = open_levels_db(scratch.path());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "file is not a database");
}

TEST(LevelsSchema, RefusesRowsThatBreakItsChecks) {
  LevelsFixture db;
  // Level 1 is stored so that the history and slot cases have a real level to point to and fail
  // for their own reason. Levels 2 and 9 are never stored.
  save_ok(*db.levels, named_level(level_id(1), "Present"));
  const std::string id = level_id(2);
  // The table asks of a content only that it is valid JSON and that its `$.id` equals the row's
  // id. This smallest content meets both, so a case that uses it with the matching id breaks only
  // the rule it names.
  const std::string content = R"('{"id":")" + id + R"("}')";
  const std::string other = level_id(9);
  const struct {
    const char* what;
    std::string sql;
  } cases[] = {
      {"short id", R"(INSERT INTO levels (id, content, name, columns, "rows") VALUES ('abc', '{"id":"abc"}', 'n', 1, 1))"},
      {"invalid JSON", "INSERT INTO levels (id, content, name, columns, \"rows\") VALUES ('" + id + "', '{', 'n', 1, 1)"},
      {"id unlike the content's",
       "INSERT INTO levels (id, content, name, columns, \"rows\") VALUES ('" + other + "', " + content + ", 'n', 1, 1)"},
      {"100 columns", "INSERT INTO levels (id, content, name, columns, \"rows\") VALUES ('" + id + "', " + content +
                          ", 'n', 100, 1)"},
      {"0 rows",
       "INSERT INTO levels (id, content, name, columns, \"rows\") VALUES ('" + id + "', " + content + ", 'n', 1, 0)"},
      {"text in an integer column", "INSERT INTO levels (id, content, name, columns, \"rows\") VALUES ('" + id +
                                        "', " + content + ", 'n', 'wide', 1)"},
      {"negative step", "INSERT INTO level_history VALUES ('" + level_id(1) + "', -1, '{}')"},
      {"invalid state", "INSERT INTO level_history VALUES ('" + level_id(1) + "', 0, 'nope')"},
      {"slot 13", "INSERT INTO game_slots VALUES (13, '" + level_id(1) + "')"},
      {"slot of no level", "INSERT INTO game_slots VALUES (1, '" + other + "')"},
      {"two slots of one level",
       "INSERT INTO game_slots VALUES (1, '" + level_id(1) + "'); INSERT INTO game_slots VALUES (2, '" + level_id(1) +
           "')"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(sql_run(db.file(), "PRAGMA foreign_keys = ON; BEGIN; " + c.sql + "; COMMIT"), std::runtime_error)
        << c.what;
    // A slot row that was wrongly accepted would make later cases fail on the row's uniqueness
    // instead of on the rule under test.
    sql_run(db.file(), "DELETE FROM game_slots");
  }
}

// --- saving and reading ----------------------------------------------------------

TEST(SaveLevel, StoresTheNormalisedContentAndReadsItBack) {
  LevelsFixture db;
  LevelContent level = named_level(level_id(1), "  Yard \t");
  level.blocks[1].rows[0] = "  G";
  const LevelRecord saved = save_ok(*db.levels, level);

  // The expected form is written out by hand, so the test doesn't measure normalising against
  // itself: the name loses its outer blanks, and the G in the second block's row is stored as H.
  LevelContent normalised = level;
  normalised.name = "Yard";
  normalised.blocks[1].rows[0] = "  H";
  EXPECT_EQ(saved.id, level.id);
  EXPECT_EQ(saved.content, normalised);
  EXPECT_EQ(sql_value(db.file(), "SELECT content FROM levels"), serialize_level_content(normalised));
  // Name and size are stored a second time in plain columns beside the JSON. They must come from
  // the normalised content too, or the row would disagree with itself.
  EXPECT_EQ(sql_value(db.file(), R"(SELECT name || ' ' || columns || 'x' || "rows" FROM levels)"), "Yard 3x2");

  auto read = get_level(*db.levels, level.id);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(read->content, normalised);
  EXPECT_EQ(read->created_at, saved.created_at);
  EXPECT_EQ(read->updated_at, saved.updated_at);
}

TEST(SaveLevel, RefusesAContentThatBreaksTheRulesAndWritesNothing) {
  LevelsFixture db;
  LevelContent level = named_level(level_id(1), "   ");
  auto refused = save_level(*db.levels, level, std::nullopt);
  ASSERT_FALSE(refused);
  // The expected text is taken from the validator, so this pins that the save passes its message
  // on unchanged, not how the message is worded.
  EXPECT_EQ(refused.error().text, validate_level_content(level).error().text);
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) FROM levels"), "0");
}

TEST(SaveLevel, KeepsTheCreationTimeAndMovesTheUpdateTime) {
  LevelsFixture db;
  const LevelRecord first = save_ok(*db.levels, named_level(level_id(1), "One"));
  const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  EXPECT_TRUE(std::regex_match(first.created_at, stamp)) << first.created_at;
  EXPECT_EQ(first.created_at, first.updated_at);

  let_the_clock_move();
  const LevelRecord second = save_ok(*db.levels, named_level(level_id(1), "One, again"));
  EXPECT_EQ(second.created_at, first.created_at);
  // The times are compared as strings. That gives time order because the format has a fixed width,
  // runs from year to millisecond and ends in Z throughout.
  EXPECT_GT(second.updated_at, first.updated_at);
  EXPECT_EQ(second.content.name, "One, again");
}

TEST(GetLevel, AnswersNotFoundForAnIdThatIsNotStored) {
  LevelsFixture db;
  auto missing = get_level(*db.levels, level_id(7));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "level_not_found");
}

TEST(GetLevel, FailsWithTheReadersMessageForAStoredContentThatNoLongerReads) {
  LevelsFixture db;
  const std::string id = level_id(1);
  save_ok(*db.levels, named_level(id, "Soon broken"));
  // Changing the JSON in place goes around the validation of a save. The table accepts it, since
  // the text is still valid JSON with the same id, so the fault only shows when the content is
  // read.
  sql_run(db.file(), "UPDATE levels SET content = json_set(content, '$.size.columns', 0)");
  auto read = get_level(*db.levels, id);
  ASSERT_FALSE(read);
  EXPECT_NE(read.error().text.find("column content"), std::string::npos) << read.error().text;
  // The same fault is built in memory to get the validator's own message, which the read error
  // must contain next to the name of the column.
  auto broken = named_level(id, "x");
  broken.size.columns = 0;
  EXPECT_NE(read.error().text.find(validate_level_content(broken).error().text), std::string::npos)
      << read.error().text;
}

TEST(GetLevel, ReadsBytesThatArentUtf8AsTheListShowsThemAndSavesTheLevelBack) {
  LevelsFixture db;
  const std::string id = level_id(1);
  save_ok(*db.levels, named_level(id, "Yard"));
  // Written by another program: Latin-1, then half a character.
  const std::string bytes = "'Caf' || CAST(X'E9' AS TEXT) || 'd' || CAST(X'E282' AS TEXT)";
  // The same bytes go into the name column and into the JSON, so the listing and the full read can
  // be compared on one damaged name.
  sql_run(db.file(), "UPDATE levels SET name = " + bytes +
                         ", content = replace(content, '\"Yard\"', '\"' || " + bytes + " || '\"')");
  // Each broken sequence becomes one U+FFFD, bytes EF BF BD: one for the lone E9 and one, not two,
  // for the cut-off E2 82. The literal is split before the d because a hex escape takes in every
  // hex digit that follows, and d is one.
  const std::string shown = "Caf\xEF\xBF\xBD" "d\xEF\xBF\xBD";
  auto listed = list_levels(*db.levels, {});
  ASSERT_TRUE(listed) << listed.error().text;
  ASSERT_EQ(listed->size(), 1u);
  // Compared as JSON text, because what counts here is the name as `dump_json` writes it. The full
  // read below is compared directly, so its content must already hold the replaced characters.
  EXPECT_EQ(dump_json(Json((*listed)[0].name)), dump_json(Json(shown)));

  auto read = get_level(*db.levels, id);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(read->content.name, shown);
  // Saving the level back writes the replacement characters for good: the row's JSON and name are
  // valid UTF-8 afterwards, and the original bytes are gone.
  const LevelRecord saved = save_ok(*db.levels, read->content);
  EXPECT_EQ(saved.content, read->content);
  EXPECT_EQ(sql_value(db.file(), "SELECT content FROM levels"), serialize_level_content(read->content));
  EXPECT_EQ(sql_value(db.file(), "SELECT name FROM levels"), shown);
}

// --- history -------------------------------------------------------------------------

TEST(SaveLevel, WithoutAHistoryChangeLeavesTheStoredHistoryAlone) {
  LevelsFixture db;
  const std::string id = level_id(1);
  // This stores steps 0 to 2 with the cursor on the last one, 2. The save after it passes no
  // history, which must mean unchanged rather than empty.
  save_ok(*db.levels, named_level(id, "A"), history_of(0, {1, 2, 3}));
  save_ok(*db.levels, named_level(id, "B"));
  EXPECT_EQ(stored_steps(db.file(), id), (Strings{"0=1", "1=2", "2=3"}));
  EXPECT_EQ(stored_cursor(db.file(), id), "2");
  EXPECT_EQ(get_level(*db.levels, id)->content.name, "B");
}

TEST(SaveLevel, AppliesAHistoryChangeAsTheRunFromFirstToLast) {
  LevelsFixture db;
  const std::string id = level_id(1);
  save_ok(*db.levels, named_level(id, "A"), history_of(0, {"s0", "s1", "s2", "s3", "s4"}));
  // Trims the front, keeps 3 and 4, writes 5.
  HistoryChanges change{{{5, "s5"}}, 3, 5, 5};
  save_ok(*db.levels, named_level(id, "A"), change);
  EXPECT_EQ(stored_steps(db.file(), id), (Strings{R"(3="s3")", R"(4="s4")", R"(5="s5")"}));
  EXPECT_EQ(stored_cursor(db.file(), id), "5");

  // Undo: the cursor moves back inside the run, nothing is written.
  save_ok(*db.levels, named_level(id, "A"), HistoryChanges{{}, 3, 5, 4});
  // Step 5 stays stored because `last` is still 5, so the step that was undone can be reached
  // again.
  EXPECT_EQ(stored_cursor(db.file(), id), "4");

  // A new branch from step 4 drops 5 and rewrites it; a later entry for the
  // same step wins.
  save_ok(*db.levels, named_level(id, "A"), HistoryChanges{{{5, "lost"}, {5, "b5"}}, 3, 5, 5});
  EXPECT_EQ(stored_steps(db.file(), id), (Strings{R"(3="s3")", R"(4="s4")", R"(5="b5")"}));
}

TEST(SaveLevel, RollsTheWholeSaveBackOnAGapInTheHistory) {
  LevelsFixture db;
  const std::string id = level_id(1);
  const LevelRecord before = save_ok(*db.levels, named_level(id, "Before"), history_of(0, {"s0", "s1"}));
  // Without the pause, a wrongly kept update could fall in the same millisecond as the first save,
  // and the comparison of the update times below would prove nothing.
  let_the_clock_move();
  // The change keeps to its own range, so only the file can show the fault: 3 to 5 are to be
  // stored, 5 is written, but 3 and 4 are neither written nor stored, since the file holds 0 and
  // 1.
  auto gap = save_level(*db.levels, named_level(id, "After"), HistoryChanges{{{5, "s5"}}, 3, 5, 5});
  ASSERT_FALSE(gap);
  EXPECT_EQ(gap.error().text, "level_history_gap");
  auto after = get_level(*db.levels, id);
  EXPECT_EQ(after->content.name, "Before");
  EXPECT_EQ(after->updated_at, before.updated_at);
  EXPECT_EQ(stored_steps(db.file(), id), (Strings{R"(0="s0")", R"(1="s1")"}));
  EXPECT_EQ(stored_cursor(db.file(), id), "1");

  // A new level whose first history has a gap is not stored at all.
  auto fresh = save_level(*db.levels, named_level(level_id(2), "New"), HistoryChanges{{{0, "s0"}}, 0, 1, 0});
  // The range was 0 to 1 with only step 0 written, so step 1 has no state from anywhere.
  ASSERT_FALSE(fresh);
  EXPECT_EQ(fresh.error().text, "level_history_gap");
  EXPECT_EQ(get_level(*db.levels, level_id(2)).error().text, "level_not_found");
}

TEST(SaveLevel, RefusesAHistoryChangeOutsideItsOwnRangeBeforeTouchingTheFile) {
  // Ranges include both ends, so 0 to 10,000 is 10,001 steps, one too many. For the last case,
  // counting steps as `last - first + 1` would overflow a signed 64-bit number. The cursor and
  // written-step cases fill their one-step run 2 to 2 completely, so a gap can't be what refuses
  // them.
  const struct {
    const char* what;
    HistoryChanges change;
  } cases[] = {
      {"first below 0", {{}, -1, 2, 0}},
      {"last below first", {{}, 4, 3, 4}},
      {"10,001 steps", {{}, 0, 10'000, 0}},
      {"cursor below first", {{{2, 0}}, 2, 2, 1}},
      {"cursor above last", {{{2, 0}}, 2, 2, 3}},
      {"written step below first", {{{1, 0}, {2, 0}}, 2, 2, 2}},
      {"written step above last", {{{2, 0}, {3, 0}}, 2, 2, 2}},
      {"range that would overflow", {{}, 0, std::numeric_limits<std::int64_t>::max(), 0}},
  };
  LevelsFixture db;
  for (const auto& c : cases) {
    auto refused = save_level(*db.levels, named_level(level_id(1), "Never"), c.change);
    ASSERT_FALSE(refused) << c.what;
    EXPECT_EQ(refused.error().text, kHistoryRefused) << c.what;
  }
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) FROM levels"), "0");
}

TEST(SaveLevel, TakesTheLongestHistory) {
  LevelsFixture db;
  std::vector<Json> states(static_cast<std::size_t>(kMaxHistorySteps), Json::object({{"op", "paint"}}));
  auto longest = history_of(7, states);
  // Both ends count, so the longest history spans one less than its number of steps: 7 + 9,999 =
  // 10,006 for the last step.
  ASSERT_EQ(longest.last - longest.first, 9'999);
  save_ok(*db.levels, named_level(level_id(1), "Long"), longest);
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) || ' ' || min(step) || ' ' || max(step) FROM level_history"),
            "10000 7 10006");
}

TEST(ReadLevelHistory, AnswersTheStepsInOrderWithTheirStatesAndTheCursor) {
  LevelsFixture db;
  const std::string id = level_id(1);
  // The keys are out of alphabetical order on purpose: a JSON type that sorted them would still
  // hold equal values but would write different text.
  const Json state = Json::parse(R"({"z":1,"a":[true,null,"é",2.5],"m":{"k":-3}})");
  // The three states land on steps 2, 3 and 4. The cursor is then moved to 3, so an answer that
  // simply took the last step would be noticed.
  HistoryChanges change = history_of(2, {"first", state, 42});
  change.cursor = 3;
  std::swap(change.write[0], change.write[2]);  // written in any order
  save_ok(*db.levels, named_level(id, "H"), change);

  auto history = read_level_history(*db.levels, id);
  ASSERT_TRUE(history) << history.error().text;
  ASSERT_TRUE(*history);
  ASSERT_EQ((*history)->steps.size(), 3u);
  EXPECT_EQ((*history)->cursor, 3);
  EXPECT_EQ((*history)->steps[0].step, 2);
  EXPECT_EQ((*history)->steps[0].state, "first");
  EXPECT_EQ((*history)->steps[1].state.dump(), state.dump());  // key order kept
  EXPECT_EQ((*history)->steps[2].state, 42);
  EXPECT_EQ(sql_value(db.file(), "SELECT state FROM level_history WHERE step = 3"), state.dump());
}

TEST(ReadLevelHistory, AnswersNoneWithoutAHistoryAndNotFoundWithoutALevel) {
  LevelsFixture db;
  save_ok(*db.levels, named_level(level_id(1), "Plain"));
  auto none = read_level_history(*db.levels, level_id(1));
  ASSERT_TRUE(none) << none.error().text;
  // The answer has two layers: the Result says whether the level could be read, and the optional
  // inside it whether that level has a history. A missing level is an error, a level without a
  // history is not.
  EXPECT_FALSE(*none);
  auto missing = read_level_history(*db.levels, level_id(2));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "level_not_found");
}

TEST(SaveLevel, WaitsForAnotherProcessThatHoldsTheFileLocked) {
  LevelsFixture db;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db.file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The commit needs its own thread because the save blocks this one until the lock is free. 300
  // ms lies far below the busy timeout of 5,000 ms, so waiting must end in success. The lower
  // bound is 250 ms because the sleep may begin a little before the clock is read.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  const auto start = std::chrono::steady_clock::now();
  auto saved = save_level(*db.levels, named_level(level_id(1), "Patient"), std::nullopt);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The join comes before the close, since the thread still uses the handle, and before the first
  // ASSERT: returning early with an unjoined thread would terminate the whole test program.
  release.join();
  sqlite3_close(other);
  ASSERT_TRUE(saved) << saved.error().text;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
}

// --- listing -------------------------------------------------------------------------

TEST(ListLevels, ListsNewestUpdateFirstWithSlotsAndScreenshotKeys) {
  LevelsFixture db;
  LevelContent pictured = named_level(level_id(1), "Pictured");
  pictured.screenshot = testing::avif_data_url(64);
  save_ok(*db.levels, pictured);
  save_ok(*db.levels, named_level(level_id(2), "Plain"));
  save_ok(*db.levels, named_level(level_id(3), "Slotted"));
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(3), 4));
  // Two rows of one moment are ordered by id, descending.
  sql_run(db.file(), "UPDATE levels SET updated_at = '2024-01-01T00:00:00.000Z' WHERE id <> '" + level_id(1) + "'");

  auto list = list_levels(*db.levels, {});
  ASSERT_TRUE(list) << list.error().text;
  ASSERT_EQ(list->size(), 3u);
  // Level 1 was saved before the others but now has the latest update time, so the order can't
  // come from the order of saving.
  EXPECT_EQ((*list)[0].id, level_id(1));
  EXPECT_EQ((*list)[1].id, level_id(3));
  EXPECT_EQ((*list)[2].id, level_id(2));

  const LevelSummary& first = (*list)[0];
  EXPECT_EQ(first.name, "Pictured");
  EXPECT_EQ(first.columns, 3u);
  EXPECT_EQ(first.rows, 2u);
  EXPECT_FALSE(first.slot);
  EXPECT_EQ(first.screenshot, pictured.screenshot);
  // The hash covers the text of the data URL as the content holds it, not the image bytes decoded
  // from it. 32 hex digits are the first 16 of the 32 bytes.
  EXPECT_EQ(first.screenshot_key, sha256_hex(*pictured.screenshot).substr(0, 32));
  EXPECT_EQ((*list)[1].slot, 4);
  EXPECT_FALSE((*list)[1].screenshot);
  EXPECT_FALSE((*list)[1].screenshot_key);
}

TEST(ListLevels, LeavesOutTheScreenshotsWhoseKeysTheCallerHolds) {
  LevelsFixture db;
  for (std::uint64_t n = 1; n <= 2; ++n) {
    LevelContent level = named_level(level_id(n), "L");
    level.screenshot = testing::avif_data_url(40 + n);
    save_ok(*db.levels, level);
  }
  auto everything = list_levels(*db.levels, {});
  ASSERT_TRUE(everything);
  const std::vector<std::string> keys = {*(*everything)[0].screenshot_key, *(*everything)[1].screenshot_key};
  EXPECT_NE(keys[0], keys[1]);

  auto again = list_levels(*db.levels, keys);
  ASSERT_TRUE(again);
  for (std::size_t i = 0; i < 2; ++i) {
    // A key without a screenshot tells the caller to use the picture it already holds; a level
    // that has no picture comes with neither.
    EXPECT_FALSE((*again)[i].screenshot);
    EXPECT_EQ((*again)[i].screenshot_key, keys[i]);
  }

  // A changed screenshot has a new key, so it comes with the next listing.
  LevelContent changed = named_level(level_id(1), "L");
  changed.screenshot = testing::avif_data_url(99);
  save_ok(*db.levels, changed);
  auto after = list_levels(*db.levels, keys);
  ASSERT_TRUE(after);
  // The row is looked up by id because its place isn't certain: if the new save shares a
  // millisecond with level 2's, the tie is ordered by descending id and level 2 comes first.
  const auto& row = (*after)[0].id == level_id(1) ? (*after)[0] : (*after)[1];
  EXPECT_EQ(row.screenshot, changed.screenshot);
  EXPECT_EQ(row.screenshot_key, screenshot_key(*changed.screenshot));
  EXPECT_FALSE(std::count(keys.begin(), keys.end(), *row.screenshot_key));
}

// Two saves can share one millisecond, so an unchanged update time doesn't
// prove an unchanged screenshot: a save lets go of the level's held key.
TEST(ListLevels, ASaveLetsGoOfTheHeldKeyEvenWhenTheUpdateTimeComesOutTheSame) {
  LevelsFixture db;
  LevelContent level = named_level(level_id(1), "L");
  level.screenshot = testing::avif_data_url(40);
  save_ok(*db.levels, level);
  // This listing makes the program hold the level's key together with its update time, which is
  // what the rest of the test tries to make stale.
  auto first = list_levels(*db.levels, {});
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_EQ(first->size(), 1u);
  const LevelSummary before = (*first)[0];

  level.screenshot = testing::avif_data_url(77);
  save_ok(*db.levels, level);
  // Setting the old time back over a separate connection makes a key held under that time look
  // current, as two saves within one millisecond would.
  sql_run(db.file(), "UPDATE levels SET updated_at = '" + before.updated_at + "'");
  // The caller passes the old key as known. If the stale key were answered, the new screenshot
  // would be left out as already held, and the old picture would stay in use.
  auto second = list_levels(*db.levels, std::vector<std::string>{*before.screenshot_key});
  ASSERT_TRUE(second) << second.error().text;
  ASSERT_EQ(second->size(), 1u);
  EXPECT_EQ((*second)[0].updated_at, before.updated_at);
  EXPECT_EQ((*second)[0].screenshot_key, screenshot_key(*level.screenshot));
  EXPECT_EQ((*second)[0].screenshot, level.screenshot);
}

// --- slots and deleting ------------------------------------------------------------------

TEST(SetLevelSlot, PutsMovesAndTakesOutLevels) {
  LevelsFixture db;
  for (std::uint64_t n = 1; n <= 3; ++n) save_ok(*db.levels, named_level(level_id(n), "L"));
  // Ids are 36 characters long, so `substr(level_id, 36)` is the last one, here the level's
  // number: `12:2` means that slot 12 holds level 2.
  const auto slots = [&] {
    return sql_column(db.file(), "SELECT slot || ':' || substr(level_id, 36) FROM game_slots ORDER BY slot");
  };
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), 1));
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(2), 12));
  EXPECT_EQ(slots(), (Strings{"1:1", "12:2"}));

  EXPECT_TRUE(set_level_slot(*db.levels, level_id(1), 1));  // its own slot: no change
  // The table allows a level one slot at most, so a move has to give up slot 1 as well as take
  // slot 5; the next check would show `1:1` if it hadn't.
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), 5));  // moves
  EXPECT_EQ(slots(), (Strings{"5:1", "12:2"}));

  auto taken = set_level_slot(*db.levels, level_id(3), 12);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().text, "slot_taken");
  auto moving_onto_another = set_level_slot(*db.levels, level_id(1), 12);
  EXPECT_EQ(moving_onto_another.error().text, "slot_taken");
  EXPECT_EQ(slots(), (Strings{"5:1", "12:2"}));  // the refused level kept its slot

  ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), std::nullopt));
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(3), std::nullopt));  // never slotted: nothing to do
  EXPECT_EQ(slots(), (Strings{"12:2"}));
}

TEST(SetLevelSlot, WaitsForAnotherProcessesWriteAndThenSucceeds) {
  LevelsFixture db;
  save_ok(*db.levels, named_level(level_id(1), "Slotted"));
  save_ok(*db.levels, named_level(level_id(2), "Renamed elsewhere"));
  const pid_t other = hold_write_lock_elsewhere(
      db.file(), "UPDATE levels SET name = 'Renamed' WHERE id = '" + level_id(2) + "'", std::chrono::milliseconds(300));
  ASSERT_GT(other, 0);
  // The slot change reads before it writes; it must wait for the lock like
  // any writer rather than fail at once on a snapshot the other commit ages.
  const auto slotted = set_level_slot(*db.levels, level_id(1), 5);
  // The child is reaped before the slot result is asserted, so a failure leaves no process behind.
  // Code 0 also shows that its commit went through and that the two writes didn't undo each other.
  EXPECT_EQ(exit_code_of(other), 0);
  ASSERT_TRUE(slotted) << slotted.error().text;
  EXPECT_EQ(sql_value(db.file(), "SELECT level_id FROM game_slots WHERE slot = 5"), level_id(1));
  EXPECT_EQ(sql_value(db.file(), "SELECT name FROM levels WHERE id = '" + level_id(2) + "'"), "Renamed");
}

TEST(SetLevelSlot, RefusesSlotsOutsideOneToTwelveAndUnknownLevels) {
  LevelsFixture db;
  save_ok(*db.levels, named_level(level_id(1), "L"));
  // The values just outside each end of the range, and the largest one the type can hold.
  for (const std::uint8_t slot : {0, 13, 255}) {
    // Level 2 isn't stored, yet the slot message is expected for it too: the slot's range is
    // checked before the level is looked up.
    for (const std::string& id : {level_id(1), level_id(2)}) {
      auto refused = set_level_slot(*db.levels, id, slot);
      ASSERT_FALSE(refused);
      EXPECT_EQ(refused.error().text, "a slot is 1 to 12");
    }
  }
  EXPECT_EQ(set_level_slot(*db.levels, level_id(2), 3).error().text, "level_not_found");
  // Taking an unknown level out of the game is an error, unlike taking out a stored level that has
  // no slot.
  EXPECT_EQ(set_level_slot(*db.levels, level_id(2), std::nullopt).error().text, "level_not_found");
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) FROM game_slots"), "0");
}

TEST(DeleteLevel, TakesTheHistoryAndTheSlotWithItAndFreesTheSlot) {
  LevelsFixture db;
  save_ok(*db.levels, named_level(level_id(1), "Going"), history_of(0, {1, 2}));
  save_ok(*db.levels, named_level(level_id(2), "Staying"), history_of(0, {3}));
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), 7));
  // The history and slot rows go by the tables' ON DELETE CASCADE, which SQLite carries out only
  // on a connection with foreign keys turned on, as `open_levels_db` does. The one history row
  // left is level 2's.
  ASSERT_TRUE(delete_level(*db.levels, level_id(1)));
  EXPECT_EQ(get_level(*db.levels, level_id(1)).error().text, "level_not_found");
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) FROM level_history"), "1");
  EXPECT_EQ(sql_value(db.file(), "SELECT count(*) FROM game_slots"), "0");
  EXPECT_TRUE(set_level_slot(*db.levels, level_id(2), 7));

  EXPECT_TRUE(delete_level(*db.levels, level_id(9)));  // not stored: not an error
}

TEST(SlottedLevels, AnswersTheLevelsSlotBySlot) {
  LevelsFixture db;
  for (std::uint64_t n = 1; n <= 3; ++n) save_ok(*db.levels, named_level(level_id(n), "L" + std::to_string(n)));
  // The slots run against the ids, level 3 in slot 2 and level 1 in slot 9, so an answer ordered
  // by id would be noticed. Level 2 has no slot and must not appear.
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), 9));
  ASSERT_TRUE(set_level_slot(*db.levels, level_id(3), 2));
  auto slotted = slotted_levels(*db.levels);
  ASSERT_TRUE(slotted) << slotted.error().text;
  ASSERT_EQ(slotted->size(), 2u);
  EXPECT_EQ((*slotted)[0].slot, 2);
  EXPECT_EQ((*slotted)[0].content.name, "L3");
  EXPECT_EQ((*slotted)[1].slot, 9);
  EXPECT_EQ((*slotted)[1].content.name, "L1");
}

TEST(SlottedLevels, FailsAsAWholeWhenOneLevelNoLongerReads) {
  LevelsFixture db;
  for (std::uint64_t n = 1; n <= 2; ++n) {
    save_ok(*db.levels, named_level(level_id(n), "L"));
    ASSERT_TRUE(set_level_slot(*db.levels, level_id(n), static_cast<std::uint8_t>(n)));
  }
  // Level 1 in slot 1 still reads and comes first, but the call must answer the error alone and
  // not the part it could read.
  sql_run(db.file(), "UPDATE levels SET content = json_set(content, '$.name', '') WHERE id = '" + level_id(2) + "'");
  auto slotted = slotted_levels(*db.levels);
  ASSERT_FALSE(slotted);
  EXPECT_NE(slotted.error().text.find("column content"), std::string::npos) << slotted.error().text;
  EXPECT_EQ(slotted.error().text.find("slot"), std::string::npos) << slotted.error().text;
}

// --- the state -------------------------------------------------------------------------

TEST(LevelsState, EveryOperationRefusesWithoutAConnectionOrWithABrokenLock) {
  struct Case {
    bool poisoned;
    const char* text;
  };
  for (const Case c : {Case{false, "the levels database couldn't be opened"},
                       Case{true, "the levels database is unusable"}}) {
    LevelsFixture db;
    if (c.poisoned) {
      // The connection stays open here, so the refusal can come only from the flag; the other case
      // leaves the flag unset and takes the connection away.
      db.levels->poisoned = true;
    } else {
      db.levels->connection.reset();
    }
    Levels& levels = *db.levels;
    const std::string id = level_id(1);
    EXPECT_EQ(get_level(levels, id).error().text, c.text);
    EXPECT_EQ(list_levels(levels, {}).error().text, c.text);
    EXPECT_EQ(save_level(levels, named_level(id, "L"), std::nullopt).error().text, c.text);
    EXPECT_EQ(delete_level(levels, id).error().text, c.text);
    EXPECT_EQ(read_level_history(levels, id).error().text, c.text);
    EXPECT_EQ(slotted_levels(levels).error().text, c.text);
    EXPECT_EQ(set_level_slot(levels, id, 1).error().text, c.text);
  }
}

TEST(LevelsState, PreparesEachStatementOnce) {
  LevelsFixture db;
  // A round runs each of the seven operations and ends by deleting the level, so the next one
  // starts from an empty table and takes the same paths again. An ASSERT that fails in here leaves
  // only the lambda, not the test.
  const auto round = [&] {
    save_ok(*db.levels, named_level(level_id(1), "L"), history_of(0, {1}));
    ASSERT_TRUE(get_level(*db.levels, level_id(1)));
    ASSERT_TRUE(list_levels(*db.levels, {}));
    ASSERT_TRUE(read_level_history(*db.levels, level_id(1)));
    ASSERT_TRUE(set_level_slot(*db.levels, level_id(1), 1));
    ASSERT_TRUE(slotted_levels(*db.levels));
    ASSERT_TRUE(delete_level(*db.levels, level_id(1)));
  };
  round();
  // The first round has filled the statement cache. If a later round raised the count, some
  // operation would be preparing a new statement on repeated calls, and the cache would grow for
  // as long as the program runs.
  const std::size_t prepared = db.levels->connection->cached_count();
  round();
  round();
  EXPECT_EQ(db.levels->connection->cached_count(), prepared);
}

}  // namespace
}  // namespace tessaloom::levels
