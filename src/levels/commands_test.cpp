/*
 * Runs the level commands through the command table against a fake app, a recorded log and a real
 * database file, and checks four effects of each call: the answer, the log lines, the events and
 * the stored rows. The fixture sets up the editor windows and the database, and its helpers split
 * calls into those that must succeed and those that must be refused. The window label given to a
 * call matters, because a save from the editor window makes that window hold the level. The tests
 * at the end build their own app to cover a database that opens and one that can't.
 */
#include "levels/commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "level_editor/windows.h"
#include "levels/content_write.h"
#include "levels/database.h"
#include "levels/manage_levels.h"
#include "levels/records_json.h"
#include "testing/fake_app.h"
#include "testing/level_samples.h"
#include "testing/levels_db.h"
#include "testing/recorded_log.h"

namespace tessaloom::levels {
namespace {

using testing::level_id;
using testing::LogLine;
using testing::named_level;
using testing::sql_value;

constexpr auto kInfo = logs::Level::info;
constexpr auto kWarn = logs::Level::warn;
constexpr auto kError = logs::Level::error;
const std::string kTarget(kLevelsTarget);
// A label that is tracked as an editor. Calls default to `main`, which never comes to hold a
// level.
constexpr const char* kEditor = "level-editor-1";

// Log lines and events pile up over a whole test, so tests that need a difference take a count
// beforehand.
class LevelCommands : public ::testing::Test {
 protected:
  LevelCommands() {
    app.states().manage(std::make_shared<EditorWindows>());
    // Makes the editor window part of the app before any call is sent in its name.
    app.add_window(kEditor);
    manage_levels(app);
  }

  // Unwraps the table's lookup, so that what is left is the command's own result. A name missing
  // from the table fails the test here and is passed on as an error.
  Result<Answer> call(const std::string& name, const Json& args, const std::string& label = "main") {
    auto answer = testing::call_command(app, name, args, label);
    EXPECT_TRUE(answer) << name << " is not in the table";
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  Json ok(const std::string& name, const Json& args, const std::string& label = "main") {
    auto answer = call(name, args, label);
    EXPECT_TRUE(answer) << name << ": " << answer.error().text;
    return answer ? answer->json() : Json();
  }
  // Gives the error's text for an exact comparison; an unexpected success fails the test and gives
  // an empty string.
  std::string refusal(const std::string& name, const Json& args, const std::string& label = "main") {
    auto answer = call(name, args, label);
    EXPECT_FALSE(answer) << name << " answered " << (answer ? answer->json().dump() : "");
    return answer ? std::string() : answer.error().text;
  }

  // The default null history stands for a save that carries none.
  Json save_args(const LevelContent& level, Json history = nullptr) {
    return Json{{"content", level_content_json(level)}, {"history", std::move(history)}};
  }
  // Counts the announcements since the app was built and, along the way, checks that each went to
  // every window without a payload.
  int levels_changed() {
    int n = 0;
    for (const auto& e : app.events()) {
      if (e.event == "levels-changed") {
        EXPECT_EQ(e.target, "*");
        EXPECT_TRUE(e.payload.is_null());
        ++n;
      }
    }
    return n;
  }
  // The database file itself, for reading stored rows without going through a command.
  std::filesystem::path file() const { return folder.path() / "levels.db"; }
  EditorWindows& editors() { return *app.states().get<EditorWindows>(); }

  // Members are built in this order: the folder has to exist before `app` takes its path, and the
  // log outlives `app`.
  testing::ScratchFolder folder{"tessaloom-level-commands"};
  testing::RecordedLog log;
  testing::FakeApp app{folder.path()};
};

TEST_F(LevelCommands, SaveAnswersTheRecordLogsACreationOnceAndAnnouncesEverySave) {
  const LevelContent level = named_level(level_id(1), "First");
  const Json record = ok("level_save", save_args(level), kEditor);
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  // Compares the keys as a list, so their order is checked as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "content", "createdAt", "updatedAt"}));
  EXPECT_EQ(record["content"].dump(), level_content_json(level).dump());
  EXPECT_EQ(record["createdAt"], record["updatedAt"]);
  EXPECT_EQ(levels_changed(), 1);

  // Times are kept in milliseconds. The pause gives the second save a later `updatedAt`, which
  // both the inequality below and the single creation line rest on.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const auto answer = call("level_save", save_args(level), kEditor);
  ASSERT_TRUE(answer) << answer.error().text;
  // The level's text goes out as the writer wrote it for the database.
  EXPECT_NE(answer->json_text().find(R"("content":)" + serialize_level_content(level) + R"(,"createdAt":)"),
            std::string::npos);
  const Json again = answer->json();
  EXPECT_EQ(again["createdAt"], record["createdAt"]);
  EXPECT_NE(again["updatedAt"], record["updatedAt"]);
  EXPECT_EQ(levels_changed(), 2);
  // One line for two saves: the second finds differing times and isn't logged as a creation.
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{kInfo, kTarget, "level " + level.id + " created (" + kEditor + ")"}}));
}

TEST_F(LevelCommands, SaveRecordsTheCallingEditorWindowBeforeSavingWhateverTheOutcome) {
  const std::string id = level_id(1);
  // Stores the level first and accounts for the single "levels-changed" counted at the end.
  ok("level_save", save_args(named_level(id, "L")), "main");
  EXPECT_FALSE(level_in_editor(editors(), id));  // the main window holds no level

  // A gap fails the save without a log line or an event, yet the window
  // holds the level from now on.
  const Json gap{{"write", Json::array()}, {"first", 0}, {"last", 3}, {"cursor", 0}};
  const std::size_t events_before = app.events().size();
  const std::size_t lines_before = log.lines().size();
  // The changes claim steps 0 to 3 but write none, and the stored level has no history to fill
  // them, so the save is refused.
  EXPECT_EQ(refusal("level_save", save_args(named_level(id, "L"), gap), kEditor), "level_history_gap");
  EXPECT_TRUE(level_in_editor(editors(), id));
  const auto events = app.events();
  // Exactly one event is added, the one telling which levels editors hold. The window is recorded
  // before the save is tried, so the refusal doesn't undo it.
  ASSERT_EQ(events.size(), events_before + 1);
  EXPECT_EQ(events.back().event, "level-editors-changed");
  EXPECT_EQ(events.back().payload, Json::array({id}));
  EXPECT_EQ(log.lines().size(), lines_before);
  EXPECT_EQ(levels_changed(), 1);
}

TEST_F(LevelCommands, SaveLogsOtherFailuresAndAnnouncesNothing) {
  // A blank name is read as a valid argument and is refused only by the save itself, so the
  // failure reaches the log.
  const LevelContent nameless = named_level(level_id(1), " ");
  const std::string text = refusal("level_save", save_args(nameless), kEditor);
  // The wording is left open; what counts is that the caller and the log get the same text.
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{kError, kTarget, "couldn't save level " + level_id(1) + ": " + text}}));
  EXPECT_EQ(levels_changed(), 0);
}

TEST_F(LevelCommands, SaveStoresAndAnswersTheHistoryItCarries) {
  const std::string id = level_id(1);
  // One state is an object and the other a mixed array, to show that a state of either shape comes
  // back as it was sent.
  const Json history{{"write", Json::array({Json{{"step", 0}, {"state", {{"a", 1}}}},
                                            Json{{"step", 1}, {"state", Json::array({1, "two"})}}})},
                     {"first", 0},
                     {"last", 1},
                     {"cursor", 0}};
  ok("level_save", save_args(named_level(id, "H"), history));
  // The answer holds the steps in order and the cursor, but not the `first` and `last` that came
  // with the save.
  EXPECT_EQ(ok("level_history", {{"id", id}}).dump(),
            R"({"steps":[{"step":0,"state":{"a":1}},{"step":1,"state":[1,"two"]}],"cursor":0})");

  ok("level_save", save_args(named_level(level_id(2), "Plain")));
  // Null means the level exists without a history; an id that isn't stored is an error instead.
  EXPECT_TRUE(ok("level_history", {{"id", level_id(2)}}).is_null());
  EXPECT_EQ(refusal("level_history", {{"id", level_id(3)}}), "level_not_found");
}

TEST_F(LevelCommands, SaveRefusesMalformedArgumentsBeforeTheBodyRuns) {
  const Json content = level_content_json(named_level(level_id(1), "L"));
  // Returns its argument unchanged; taking a Json parameter turns the nested braces into one Json
  // value before they enter the table.
  const auto history = [](Json h) { return h; };
  // Each case breaks one rule. Those about `history` carry a valid `content`, because that is read
  // first and its error would hide theirs. The integer 9223372036854775808 is 2 to the power 63,
  // one more than a signed 64-bit number can hold, so it is refused as a value and not as a type.
  const struct {
    Json args;
    std::string text;
  } cases[] = {
      {{{"history", nullptr}}, "invalid args `content` for command `level_save`: command level_save missing required key content"},
      {{{"content", "a text"}},
       "invalid args `content` for command `level_save`: invalid type: string \"a text\", expected struct LevelContent"},
      {{{"content", content}, {"history", history({{"write", Json::array()}, {"first", 0}, {"last", 0}})}},
       "invalid args `history` for command `level_save`: missing field `cursor`"},
      {{{"content", content},
        {"history", history({{"write", Json::array()}, {"first", 0}, {"last", 0}, {"cursor", 0}, {"more", 1}})}},
       "invalid args `history` for command `level_save`: unknown field `more`, expected one of `write`, `first`, "
       "`last`, `cursor`"},
      {{{"content", content}, {"history", history({{"write", Json::array()}, {"first", 0.5}, {"last", 0}, {"cursor", 0}})}},
       "invalid args `history` for command `level_save`: invalid type: floating point `0.5`, expected i64"},
      {{{"content", content},
        {"history", history({{"write", Json::array()}, {"first", 0}, {"last", 9223372036854775808ull}, {"cursor", 0}})}},
       "invalid args `history` for command `level_save`: invalid value: integer `9223372036854775808`, expected i64"},
      {{{"content", content},
        {"history", history({{"write", Json::array({Json{{"step", 0}}})}, {"first", 0}, {"last", 0}, {"cursor", 0}})}},
       "invalid args `history` for command `level_save`: missing field `state`"},
      {{{"content", content},
        {"history", history({{"write", Json::array({Json{{"step", 0}, {"state", 1}, {"x", 2}}})},
                             {"first", 0}, {"last", 0}, {"cursor", 0}})}},
       "invalid args `history` for command `level_save`: unknown field `x`, expected one of `step`, `state`"},
      {{{"content", content}, {"history", Json::array({1})}},
       "invalid args `history` for command `level_save`: invalid type: sequence, expected struct HistoryChanges"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal("level_save", c.args, kEditor), c.text) << c.args.dump();
  // The window is recorded only once both arguments have been read, so none of these calls leaves
  // a trace in the editors or the database.
  EXPECT_TRUE(editors().levels.empty());
  EXPECT_EQ(sql_value(file(), "SELECT count(*) FROM levels"), "0");
}

TEST_F(LevelCommands, GetAndListAnswerTheirRecordsInTheirKeyOrder) {
  LevelContent pictured = named_level(level_id(1), "Pictured");
  pictured.screenshot = testing::avif_data_url(30);
  const Json saved = ok("level_save", save_args(pictured));
  // Reading a level back gives the same text as the save that stored it, times included.
  EXPECT_EQ(ok("level_get", {{"id", level_id(1)}}).dump(), saved.dump());
  EXPECT_EQ(refusal("level_get", {{"id", level_id(2)}}), "level_not_found");

  ok("level_set_slot", {{"id", level_id(1)}, {"slot", 3}});
  const std::string key = screenshot_key(*pictured.screenshot);
  // The expected row in its exact key order, since the dumps are compared as text. The size of 3
  // by 2 is that of the sample level.
  const Json row = Json::array({Json{{"id", level_id(1)},
                                     {"name", "Pictured"},
                                     {"columns", 3},
                                     {"rows", 2},
                                     {"createdAt", saved["createdAt"]},
                                     {"updatedAt", saved["updatedAt"]},
                                     {"slot", 3},
                                     {"screenshot", *pictured.screenshot},
                                     {"screenshotKey", key}}});
  // Leaving `known` out, sending null and sending an empty list must all give the row with its
  // picture.
  for (const Json& args : {Json::object(), Json{{"known", nullptr}}, Json{{"known", Json::array()}}}) {
    EXPECT_EQ(ok("level_list", args).dump(), row.dump()) << args.dump();
  }
  Json without = row;
  // For a known key only the picture is left out; `screenshotKey` stays, so the caller can still
  // match the row to the picture it holds.
  without[0]["screenshot"] = nullptr;
  EXPECT_EQ(ok("level_list", {{"known", {key}}}).dump(), without.dump());
}

TEST_F(LevelCommands, DeleteRefusesALevelThatAnEditorHoldsAndDeletesItOnceTheEditorIsGone) {
  const std::string id = level_id(1);
  // Saved from the editor window, so that window now holds the level. The history and the slot
  // give the level a row in each of the three tables counted below.
  ok("level_save", save_args(named_level(id, "Held"), Json{{"write", {{{"step", 0}, {"state", 0}}}},
                                                          {"first", 0}, {"last", 0}, {"cursor", 0}}),
     kEditor);
  ok("level_set_slot", {{"id", id}, {"slot", 2}});
  const std::size_t lines_before = log.lines().size();
  const int changes_before = levels_changed();

  EXPECT_EQ(refusal("level_delete", {{"id", id}}), "level_open");
  // A refused deletion returns before anything is logged or announced.
  EXPECT_EQ(log.lines().size(), lines_before);
  EXPECT_EQ(levels_changed(), changes_before);
  // The three counts are joined as text, so "111" means one row each in the levels, history and
  // slots tables: the refusal removed nothing.
  EXPECT_EQ(sql_value(file(), "SELECT count(*) FROM levels") + sql_value(file(), "SELECT count(*) FROM level_history") +
                sql_value(file(), "SELECT count(*) FROM game_slots"),
            "111");

  // Forgetting the window is what releases the level; the same deletion then goes through.
  ASSERT_TRUE(forget_editor_window(editors(), kEditor));
  EXPECT_TRUE(ok("level_delete", {{"id", id}}).is_null());
  EXPECT_EQ(log.lines().back(), (LogLine{kInfo, kTarget, "level " + id + " deleted"}));
  EXPECT_EQ(levels_changed(), changes_before + 1);
  EXPECT_EQ(sql_value(file(), "SELECT count(*) FROM levels"), "0");

  // An id that isn't stored is deleted all the same.
  EXPECT_TRUE(ok("level_delete", {{"id", level_id(5)}}).is_null());
  EXPECT_EQ(log.lines().back(), (LogLine{kInfo, kTarget, "level " + level_id(5) + " deleted"}));
  EXPECT_EQ(levels_changed(), changes_before + 2);
}

TEST_F(LevelCommands, SetSlotLogsEachOutcomeAndAnnouncesOnlySuccess) {
  ok("level_save", save_args(named_level(level_id(1), "A")));
  ok("level_save", save_args(named_level(level_id(2), "B")));
  const auto prefix = [](int n) { return "couldn't set level " + level_id(n) + "'s game slot: "; };
  const int before = levels_changed();

  EXPECT_TRUE(ok("level_set_slot", {{"id", level_id(1)}, {"slot", 12}}).is_null());
  // Slot 12 was just given to level 1, and a slot holds one level, so level 2 can't have it.
  EXPECT_EQ(refusal("level_set_slot", {{"id", level_id(2)}, {"slot", 12}}), "slot_taken");
  EXPECT_EQ(refusal("level_set_slot", {{"id", level_id(2)}, {"slot", 13}}), "a slot is 1 to 12");
  EXPECT_EQ(refusal("level_set_slot", {{"id", level_id(3)}, {"slot", 1}}), "level_not_found");
  EXPECT_TRUE(ok("level_set_slot", {{"id", level_id(1)}, {"slot", nullptr}}).is_null());
  // Leaving `slot` out works like null, and taking out a level that has no slot succeeds too.
  EXPECT_TRUE(ok("level_set_slot", {{"id", level_id(2)}}).is_null());
  // Three of the six calls succeed: level 1 put in slot 12, level 1 taken out, level 2 taken out.
  // The three refusals announce nothing.
  EXPECT_EQ(levels_changed(), before + 3);

  const auto lines = log.lines();
  const std::vector<LogLine> expected = {
      {kInfo, kTarget, "level " + level_id(1) + " put in game slot 12"},
      {kWarn, kTarget, prefix(2) + "slot_taken"},
      {kWarn, kTarget, prefix(2) + "a slot is 1 to 12"},
      {kWarn, kTarget, prefix(3) + "level_not_found"},
      {kInfo, kTarget, "level " + level_id(1) + " taken out of the game"},
      {kInfo, kTarget, "level " + level_id(2) + " taken out of the game"},
  };
  // Keeps the iterator subtraction below within the log: stepping back six lines needs at least
  // six to be there.
  ASSERT_GE(lines.size(), expected.size());
  // Only the last six lines are compared, since the two saves have already logged their creations.
  EXPECT_EQ(std::vector<LogLine>(lines.end() - static_cast<std::ptrdiff_t>(expected.size()), lines.end()), expected);

  // Values outside 0 to 255 fail while the arguments are read, so they get the argument error and
  // not the text about slots 1 to 12.
  for (const Json& slot : {Json(256), Json(-1), Json(300)}) {
    const std::string text = refusal("level_set_slot", {{"id", level_id(1)}, {"slot", slot}});
    // A search from position 0 that finds the prefix at 0 means the text starts with it; the rest
    // of the wording is left open.
    EXPECT_EQ(text.rfind("invalid args `slot` for command `level_set_slot`: ", 0), 0u) << text;
  }
}

TEST_F(LevelCommands, AFailedAnnouncementIsLoggedAndTheCommandStillSucceeds) {
  // Makes sending an event fail. The save is already stored by then, so the command succeeds and
  // the failure is the last line logged.
  app.fail_emit = "the windows are gone";
  ok("level_save", save_args(named_level(level_id(1), "Quiet")));
  EXPECT_EQ(log.lines().back(), (LogLine{kError, kTarget, "couldn't announce a levels change: the windows are gone"}));
}

TEST(LevelCommandsWithoutADatabase, AnswerThatTheDatabaseCouldNotBeOpened) {
  testing::RecordedLog log;
  testing::FakeApp app;  // no data folder
  // With no data folder to give, `manage_levels` can't open a database; it logs that once and the
  // app carries on.
  app.data_dir_failure = "no data folder here";
  app.states().manage(std::make_shared<EditorWindows>());
  manage_levels(app);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{kError, "tessaloom_lib",
                                                "levels database unavailable: no data folder here"}}));

  // Every command must give this same text. The arguments are well formed, so no argument error
  // can come before it.
  const std::string text = "the levels database couldn't be opened";
  const Json content = level_content_json(named_level(level_id(1), "L"));
  const std::pair<const char*, Json> calls[] = {
      {"level_get", {{"id", level_id(1)}}},
      {"level_list", Json::object()},
      {"level_history", {{"id", level_id(1)}}},
      {"level_save", {{"content", content}}},
      {"level_delete", {{"id", level_id(1)}}},
      {"level_set_slot", {{"id", level_id(1)}, {"slot", 1}}},
  };
  for (const auto& [name, args] : calls) {
    auto answer = testing::call_command(app, name, args);
    // The outer check proves the command is in the table, the inner one that it answered with an
    // error.
    ASSERT_TRUE(answer) << name;
    ASSERT_FALSE(*answer) << name;
    EXPECT_EQ(answer->error().text, text) << name;
  }
  // Nothing was changed, so no window may be told to expect a change.
  for (const auto& e : app.events()) EXPECT_NE(e.event, "levels-changed");
}

TEST(ManageLevels, ManagesLevelsWithAConnectionInTheDataFolder) {
  testing::ScratchFolder folder;
  testing::RecordedLog log;
  // The test doesn't create `data` itself; the database file has to be there once `manage_levels`
  // has run.
  testing::FakeApp app(folder / "data");
  manage_levels(app);
  auto levels = app.states().get<Levels>();
  ASSERT_TRUE(levels);
  EXPECT_TRUE(levels->connection);
  EXPECT_TRUE(std::filesystem::exists(folder / "data/levels.db"));
  EXPECT_TRUE(log.lines().empty());
}

TEST(ManageLevels, ManagesLevelsWithoutAConnectionWhenTheFolderCannotBeCreated) {
  testing::ScratchFolder folder;
  { std::ofstream(folder / "file") << "x"; }
  testing::RecordedLog log;
  // `file` is an ordinary file, so no folder can be made beneath it, and the system's reason is
  // "Not a directory".
  testing::FakeApp app(folder / "file/data");
  manage_levels(app);
  auto levels = app.states().get<Levels>();
  // The state is managed even without a connection, so a command can still find it and answer with
  // an error.
  ASSERT_TRUE(levels);
  EXPECT_FALSE(levels->connection);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{kError, "tessaloom_lib",
                                                "levels database unavailable: can't create " +
                                                    (folder / "file/data").string() + ": Not a directory"}}));
}

}  // namespace
}  // namespace tessaloom::levels
