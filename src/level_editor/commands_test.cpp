/*
 * Sends the editor commands through the real command table to a fake app, then checks the answers,
 * windows, events, titles and log lines. The fixture manages the editor map and a levels store in
 * a scratch folder, and the tests reach into that map to set up entries without windows or to see
 * what a command recorded. Window numbers come from a running counter, so tests compare labels
 * with each other instead of expecting fixed numbers. Most calls wait for their answer; the test
 * of simultaneous openings starts two before waiting for either.
 */
#include "level_editor/commands.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "level_editor/open_editor.h"
#include "level_editor/windows.h"
#include "levels/database.h"
#include "levels/manage_levels.h"
#include "lib/command_table.h"
#include "lib/run.h"
#include "testing/fake_app.h"
#include "testing/levels_db.h"
#include "testing/recorded_log.h"

namespace tessaloom {
namespace {

using testing::level_id;
using testing::LogLine;

constexpr auto kInfo = logs::Level::info;
constexpr auto kError = logs::Level::error;
const std::string kTarget = "tessaloom_lib::level_editor";

// The work area is the whole screen from (0, 0), so the sizes and positions expected below follow
// from the width and height alone.
MonitorInfo screen(std::uint32_t width, std::uint32_t height) {
  MonitorInfo m;
  m.width = width;
  m.height = height;
  m.work_area = PixelRect{0, 0, width, height};
  return m;
}

// Expects an editor label: std::stoi throws when no digits follow the prefix.
int label_number(const std::string& label) { return std::stoi(label.substr(kEditorLabelPrefix.size())); }

class EditorCommands : public ::testing::Test {
 protected:
  // The members declared at the end of the class are built before this body runs, so the app and
  // the map are ready here.
  EditorCommands() {
    app.states().manage(editors_);
    levels::manage_levels(app);
  }

  Result<Answer> call(const std::string& name, const Json& args, const std::string& label = "main") {
    auto answer = testing::call_command(app, name, args, label);
    EXPECT_TRUE(answer) << name << " is not in the table";
    return answer ? std::move(*answer) : Result<Answer>(error("not found"));
  }
  // For calls that should succeed. A failure yields the text "failed", which matches none of the
  // expected answers.
  Json ok(const std::string& name, const Json& args = Json::object(), const std::string& label = "main") {
    auto answer = call(name, args, label);
    EXPECT_TRUE(answer) << name << ": " << answer.error().text;
    return answer ? answer->json() : Json("failed");
  }
  // For calls that should fail; returns the error text, or an empty string when the call succeeded
  // after all.
  std::string refusal(const std::string& name, const Json& args, const std::string& label = "main") {
    auto answer = call(name, args, label);
    EXPECT_FALSE(answer) << name << " answered " << (answer ? answer->json().dump() : "");
    return answer ? std::string() : answer.error().text;
  }
  // Starts a call without waiting for it.
  std::future<Result<Answer>> start(const std::string& name, const Json& args) {
    // The callback shares ownership of the promise, which therefore lives until the answer is set
    // even though this function has returned by then.
    auto promise = std::make_shared<std::promise<Result<Answer>>>();
    auto answer = promise->get_future();
    // The request carries its arguments as JSON text in bytes, so they are parsed again on the
    // other side.
    const std::string text = args.dump();
    EXPECT_TRUE(dispatch_command(app, CommandRequest{name, "main", false, Bytes(text.begin(), text.end())},
                                 [promise](Result<Answer> r) { promise->set_value(std::move(r)); }));
    return answer;
  }

  // The assertion returns from this helper only; the calling test carries on after a failed save.
  void store(const std::string& id, const std::string& name) {
    auto saved = levels::save_level(*app.states().get<levels::Levels>(), testing::named_level(id, name), std::nullopt);
    ASSERT_TRUE(saved) << saved.error().text;
  }
  Json open_args(Json level, Json background = nullptr, Json theme = nullptr) {
    return Json{{"levelId", std::move(level)}, {"newLevelName", "New level"}, {"background", std::move(background)},
                {"theme", std::move(theme)}};
  }
  // Labels of the editor windows, in the order they were made.
  std::vector<std::string> editor_windows() {
    std::vector<std::string> labels;
    for (const auto& [label, spec] : app.windows()) {
      if (is_editor_label(label)) labels.push_back(label);
    }
    // Sorted by number, because as text "level-editor-10" would come before "level-editor-9".
    std::sort(labels.begin(), labels.end(),
              [](const auto& a, const auto& b) { return label_number(a) < label_number(b); });
    return labels;
  }
  // Payloads of the list-changed events in the order sent, other events being skipped; each
  // payload is the full list of held level ids at that moment.
  std::vector<Json> announced() {
    std::vector<Json> payloads;
    for (const auto& e : app.events()) {
      if (e.event != "level-editors-changed") continue;
      EXPECT_EQ(e.target, "*");
      payloads.push_back(e.payload);
    }
    return payloads;
  }

  // The order matters: the app takes the folder's path when it is built, and is destroyed before
  // the folder is.
  testing::ScratchFolder folder{"tessaloom-editor-commands"};
  testing::RecordedLog log;
  testing::FakeApp app{folder.path()};
  std::shared_ptr<EditorWindows> editors_ = std::make_shared<EditorWindows>();
  EditorWindows& editors() { return *editors_; }
};

TEST_F(EditorCommands, OpenLevelsAreListedSortedAndEmptyAsAnEmptyArray) {
  EXPECT_EQ(ok("level_editors_open"), Json::array());
  // In label order the ids would be 9, 9, 1, so the expected 1, 9, 9 shows sorting by id, with the
  // level held twice kept twice.
  editors().levels = {{"level-editor-2", level_id(9)}, {"level-editor-7", level_id(1)}, {"level-editor-3", level_id(9)}};
  EXPECT_EQ(ok("level_editors_open"), Json::array({level_id(1), level_id(9), level_id(9)}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EditorCommands, ClosingTheEditorsAsksEachEditorWindowAndLogsWhy) {
  // "main2" is no editor label and must not be asked to close.
  for (const char* label : {"level-editor-1", "level-editor-4", "main2"}) app.add_window(label);
  EXPECT_TRUE(ok("level_editors_close").is_null());
  EXPECT_EQ(app.close_requests(), (std::vector<std::string>{"level-editor-1", "level-editor-4"}));
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{kInfo, kTarget, "closing the level editors (before an update)"}}));
}

TEST_F(EditorCommands, EditorWindowsAreCountedFromTheWindowsNotFromTheMap) {
  EXPECT_EQ(ok("level_editor_windows"), 0);
  app.add_window("level-editor-1");  // a new level, not saved yet
  app.add_window("level-editor-2");
  app.add_window("level-editor");
  editors().levels = {{"level-editor-2", level_id(1)}, {"level-editor-9", level_id(2)}};  // 9 has gone
  // Windows 1 and 2 count. "level-editor" has no number and isn't an editor label, and 9 is in the
  // map without a window.
  EXPECT_EQ(ok("level_editor_windows"), 2);
}

TEST_F(EditorCommands, SavedRefusesTheMainWindowAndAnIdOutsideTheRule) {
  app.add_window("level-editor-1");
  // A well-formed UUID except for its capitals, so the refusal comes from the lowercase rule
  // alone.
  const Json upper{{"id", "0191E5A2-7C3B-7D40-8E21-000000000001"}, {"name", "A"}};
  EXPECT_EQ(refusal("level_editor_saved", {{"id", level_id(1)}, {"name", "A"}}, "main"),
            "only level editor windows hold levels");
  EXPECT_EQ(refusal("level_editor_saved", upper, "level-editor-1"),
            "a level's id must be a UUID, lowercase with hyphens");
  // The label and id are valid here; the missing name alone stops the call while its arguments are
  // read.
  EXPECT_EQ(refusal("level_editor_saved", {{"id", level_id(1)}}, "level-editor-1"),
            "invalid args `name` for command `level_editor_saved`: command level_editor_saved missing required key name");
  EXPECT_TRUE(editors().levels.empty());
  EXPECT_TRUE(app.events().empty());
  EXPECT_EQ(app.titles().count("level-editor-1"), 0u) << "not retitled";
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EditorCommands, SavedRecordsAnnouncesAndRetitlesEveryTime) {
  app.add_window("level-editor-1");
  EXPECT_TRUE(ok("level_editor_saved", {{"id", level_id(1)}, {"name", "Garden"}}, "level-editor-1").is_null());
  EXPECT_EQ(app.titles().at("level-editor-1"), "Garden - Tessaloom");
  EXPECT_TRUE(ok("level_editor_saved", {{"id", level_id(1)}, {"name", "Garden walk"}}, "level-editor-1").is_null());
  EXPECT_EQ(app.titles().at("level-editor-1"), "Garden walk - Tessaloom");
  // Saving again under the same label and id leaves one entry, yet the list is announced a second
  // time.
  EXPECT_EQ(editors().levels, (EditorMap{{"level-editor-1", level_id(1)}}));
  EXPECT_EQ(announced(), (std::vector<Json>{Json::array({level_id(1)}), Json::array({level_id(1)})}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EditorCommands, SavedFromAWindowThatHasGoneRecordsNothingAndAnswersTheTitleFailure) {
  // The recording step is skipped for the missing window, so this error comes from setting the
  // title.
  EXPECT_EQ(refusal("level_editor_saved", {{"id", level_id(1)}, {"name", "Late"}}, "level-editor-3"),
            "window not found");
  EXPECT_TRUE(editors().levels.empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(EditorCommands, OpeningANewLevelOpensASizedWindowAndRecordsNothing) {
  app.monitor = screen(1920, 1080);
  EXPECT_TRUE(ok("open_level_editor", open_args(nullptr, Json::array({12, 34, 56}), "light")).is_null());
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 1u);
  const WindowSpec spec = app.windows().at(labels[0]);
  EXPECT_EQ(spec.url, "editor");
  EXPECT_EQ(spec.title, "New level - Tessaloom");
  // 1920 by 1080 has room for the full 1400 by 1000. Centred, that leaves (1920 - 1400) / 2 = 260
  // at the left and (1080 - 1000) / 2 = 40 at the top.
  EXPECT_EQ((std::array<int, 4>{spec.width, spec.height, spec.min_width, spec.min_height}),
            (std::array<int, 4>{1400, 1000, 1060, 560}));
  EXPECT_EQ(spec.position, (std::array<int, 2>{260, 40}));
  EXPECT_EQ(spec.background, (Rgb{12, 34, 56}));
  EXPECT_EQ(spec.theme, "light");
  // A new level has no id yet, so there is nothing to record or announce until its first save.
  EXPECT_TRUE(editors().levels.empty());
  EXPECT_TRUE(announced().empty());
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{kInfo, kTarget, "opened " + labels[0] + " (a new level)"}}));
}

TEST_F(EditorCommands, TwoNewLevelsOpenTwoWindowsUnderConsecutiveLabels) {
  ok("open_level_editor", open_args(nullptr));
  ok("open_level_editor", open_args(nullptr));
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(label_number(labels[1]), label_number(labels[0]) + 1);
  EXPECT_TRUE(announced().empty());
}

TEST_F(EditorCommands, OpeningALevelThatIsNotStoredAnswersTheLookupAndOpensNothing) {
  // The level is looked up before anything is recorded or built, so a failed lookup leaves no
  // entry, event or log line behind.
  EXPECT_EQ(refusal("open_level_editor", open_args(level_id(5))), "level_not_found");
  EXPECT_TRUE(editor_windows().empty());
  EXPECT_TRUE(editors().levels.empty());
  EXPECT_TRUE(app.events().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(EditorCommands, OpeningAStoredLevelRecordsItsWindowAnnouncesAndTitlesItByTheLevel) {
  store(level_id(1), "Quarry");
  app.monitor = screen(1366, 768);
  EXPECT_TRUE(ok("open_level_editor", open_args(level_id(1), nullptr, "dark")).is_null());
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 1u);
  const WindowSpec spec = app.windows().at(labels[0]);
  EXPECT_EQ(spec.url, "editor/" + level_id(1));
  EXPECT_EQ(spec.title, "Quarry - Tessaloom");
  // The screen is too small for 1400 by 1000, so the window gets 1366 - 16 = 1350 by 768 - 40 =
  // 728. Half of each remainder gives the position (8, 20).
  EXPECT_EQ((std::array<int, 4>{spec.width, spec.height, spec.min_width, spec.min_height}),
            (std::array<int, 4>{1350, 728, 1060, 560}));
  EXPECT_EQ(spec.position, (std::array<int, 2>{8, 20}));
  EXPECT_EQ(spec.background, std::nullopt);
  EXPECT_EQ(spec.theme, "dark");
  // Unlike a new level, a stored one is in the map as soon as its window opens, without waiting
  // for a save.
  EXPECT_EQ(editors().levels, (EditorMap{{labels[0], level_id(1)}}));
  EXPECT_EQ(announced(), (std::vector<Json>{Json::array({level_id(1)})}));
  EXPECT_EQ(log.lines(),
            (std::vector<LogLine>{{kInfo, kTarget, "opened " + labels[0] + " (level " + level_id(1) + ")"}}));
}

TEST_F(EditorCommands, OnlyExactlyDarkOrLightIsATheme) {
  // The match is case-sensitive, and another text isn't refused: the window opens with no theme
  // set.
  for (const Json& theme : {Json("Dark"), Json("LIGHT"), Json(""), Json("auto"), Json(nullptr)}) {
    ok("open_level_editor", open_args(nullptr, nullptr, theme));
  }
  for (const auto& label : editor_windows()) EXPECT_EQ(app.windows().at(label).theme, std::nullopt) << label;
}

TEST_F(EditorCommands, WithoutAnyMonitorTheWindowTakesTheDefaultSizeAndIsCentred) {
  // Both sources of a screen size are removed, so there is nothing to fit the window to or to
  // compute a position from.
  app.monitor.reset();
  app.primary.reset();
  ok("open_level_editor", open_args(nullptr));
  const WindowSpec spec = app.windows().at(editor_windows().at(0));
  EXPECT_EQ((std::array<int, 4>{spec.width, spec.height, spec.min_width, spec.min_height}),
            (std::array<int, 4>{1400, 1000, 1060, 560}));
  EXPECT_EQ(spec.position, std::nullopt);
  EXPECT_TRUE(spec.centered);
}

TEST_F(EditorCommands, WithoutAMainWindowTheSizeComesFromThePrimaryMonitor) {
  ASSERT_TRUE(app.destroy_window("main"));
  // The two screens differ so that the result shows which was used: 1920 wide would give a 1400
  // wide window.
  app.monitor = screen(1920, 1080);
  app.primary = screen(1024, 768);
  ok("open_level_editor", open_args(nullptr));
  const WindowSpec spec = app.windows().at(editor_windows().at(0));
  // 1024 - 16 = 1008 is below the usual minimum width of 1060, so the minimum drops to 1008 as
  // well; otherwise the window could not fit the screen.
  EXPECT_EQ((std::array<int, 3>{spec.width, spec.height, spec.min_width}), (std::array<int, 3>{1008, 728, 1008}));
  EXPECT_EQ(spec.position, (std::array<int, 2>{8, 20}));
}

TEST_F(EditorCommands, ALevelALiveWindowHoldsIsBroughtForwardAndTheCounterStillMoves) {
  store(level_id(1), "Ruins");
  ok("open_level_editor", open_args(level_id(1)));
  const std::string holder = editor_windows().at(0);
  const std::size_t lines_before = log.lines().size();

  EXPECT_TRUE(ok("open_level_editor", open_args(level_id(1))).is_null());
  EXPECT_EQ(editor_windows(), (std::vector<std::string>{holder}));
  // The second call finds the level's entry and its live window, so it raises that window instead
  // of building another.
  EXPECT_EQ(app.brought_forward(), (std::vector<std::string>{holder}));
  EXPECT_EQ(announced().size(), 1u) << "only the first opening announces";
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), lines_before + 1);
  EXPECT_EQ(lines.back(), (LogLine{kInfo, kTarget, "level " + level_id(1) + " is open in " + holder + ": brought forward"}));

  ok("open_level_editor", open_args(nullptr));
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 2u);
  // If the holder is number n, the call that raised it used n + 1 and this new window gets n + 2.
  EXPECT_EQ(label_number(labels[1]), label_number(holder) + 2) << "the call that brought a window forward took a number";
}

TEST_F(EditorCommands, AFailedBuildIsLoggedForgottenAndAnnouncedAndTakesANumber) {
  store(level_id(1), "Beach");
  ok("open_level_editor", open_args(nullptr));
  const int before = label_number(editor_windows().at(0));
  const std::size_t lines_before = log.lines().size();

  app.fail_create_window = "the display has gone";
  EXPECT_EQ(refusal("open_level_editor", open_args(level_id(1))), "the display has gone");
  EXPECT_EQ(editor_windows().size(), 1u);
  EXPECT_TRUE(editors().levels.empty());
  // The level is recorded and announced before its window is built, so the failure has to take the
  // entry out and announce the now empty list.
  EXPECT_EQ(announced(), (std::vector<Json>{Json::array({level_id(1)}), Json::array()}));
  const auto lines = log.lines();
  EXPECT_EQ(std::vector<LogLine>(lines.begin() + static_cast<std::ptrdiff_t>(lines_before), lines.end()),
            (std::vector<LogLine>{{kError, kTarget, "couldn't open a level editor window: the display has gone"}}));

  EXPECT_EQ(refusal("open_level_editor", open_args(nullptr)), "the display has gone");
  // Without an id no entry was made, so the count stays at the two announcements from the failed
  // stored level.
  EXPECT_EQ(announced().size(), 2u) << "a new level's failure has nothing to forget";

  app.fail_create_window.reset();
  ok("open_level_editor", open_args(level_id(1)));
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 2u);
  // With the first window at n, the two failures used n + 1 and n + 2, and this opening gets n +
  // 3.
  EXPECT_EQ(label_number(labels[1]), before + 3) << "each failed call took a number";
  // The earlier failure left no entry that could block the level from opening.
  EXPECT_TRUE(level_in_editor(editors(), level_id(1)));
}

TEST_F(EditorCommands, AnEntryWhoseWindowHasGoneIsForgottenAndTheLevelOpensAgain) {
  store(level_id(1), "Island");
  store(level_id(2), "Other");
  // Entries like these would make a level look open forever if the map were trusted without
  // checking that the window exists.
  editors().levels = {{"level-editor-90", level_id(1)}, {"level-editor-91", level_id(2)}};  // no such windows
  EXPECT_TRUE(ok("open_level_editor", open_args(level_id(1))).is_null());
  const auto labels = editor_windows();
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(app.windows().at(labels[0]).url, "editor/" + level_id(1));
  EXPECT_TRUE(app.brought_forward().empty());
  // Only the stale entry of the requested level is replaced; the one for level 2 stays, although
  // its window is missing too.
  EXPECT_EQ(editors().levels, (EditorMap{{labels[0], level_id(1)}, {"level-editor-91", level_id(2)}}));
  // Dropping the old entry and adding the new one lead to a single announcement, which still lists
  // level 2.
  EXPECT_EQ(announced(), (std::vector<Json>{Json::array({level_id(1), level_id(2)})}));

  // Its closing now frees the level.
  ASSERT_TRUE(app.destroy_window(labels[0]));
  // The test delivers the destroyed event itself, since handling that event is what removes the
  // entry.
  handle_window_event(app, labels[0], WindowEvent::destroyed);
  EXPECT_FALSE(level_in_editor(editors(), level_id(1)));
}

// Looking for a holder and recording the new one must act as one step. Otherwise both calls could
// find the level free and build a window each. The race is repeated for twenty rounds, each with a
// level of its own.
TEST_F(EditorCommands, TwoOpeningsOfOneLevelAtOnceMakeOneWindow) {
  for (int round = 0; round < 20; ++round) {
    const std::string id = level_id(100 + round);
    store(id, "Twice");
    auto first = start("open_level_editor", open_args(id));
    auto second = start("open_level_editor", open_args(id));
    ASSERT_TRUE(first.get());
    ASSERT_TRUE(second.get());
    int holding = 0;
    // Counts the windows showing this round's level by adding the comparison as 0 or 1; windows
    // from earlier rounds have other ids in their url.
    for (const auto& [label, spec] : app.windows()) holding += spec.url == "editor/" + id;
    EXPECT_EQ(holding, 1) << "round " << round;
  }
  // In each round one call opens the window and the other raises it, which makes 20 over all
  // rounds.
  EXPECT_EQ(app.brought_forward().size(), 20u);
}

TEST_F(EditorCommands, ArgumentsAreReadBeforeTheBodyRuns) {
  const std::string prefix = "invalid args `background` for command `open_level_editor`: ";
  struct Case {
    // Each case pairs a bad colour with the text expected after the shared prefix. Wrong lengths,
    // numbers just outside 0 to 255, wrong item types and a non-array each reach a different
    // check.
    Json background;
    std::string reason;
  };
  const Case cases[] = {
      {Json::array({1, 2}), "invalid length 2, expected an array of length 3"},
      {Json::array({1, 2, 3, 4}), "invalid length 4, expected an array of length 3"},
      {Json::array({1, 2, 256}), "invalid value: integer `256`, expected u8"},
      {Json::array({-1, 2, 3}), "invalid value: integer `-1`, expected u8"},
      {Json::array({1, 2.5, 3}), "invalid type: floating point `2.5`, expected u8"},
      {Json::array({1, "2", 3}), "invalid type: string \"2\", expected u8"},
      {Json("#102030"), "invalid type: string \"#102030\", expected an array of length 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal("open_level_editor", open_args(nullptr, c.background)), prefix + c.reason) << c.background;
  }
  // The null level id is accepted, so reading goes on to the name and stops there.
  EXPECT_EQ(refusal("open_level_editor", Json{{"levelId", nullptr}}),
            "invalid args `newLevelName` for command `open_level_editor`: command open_level_editor missing "
            "required key newLevelName");
  // The name is valid here, so the number given as level id is the sole reason for refusal.
  EXPECT_EQ(refusal("open_level_editor", Json{{"levelId", 7}, {"newLevelName", "N"}}),
            "invalid args `levelId` for command `open_level_editor`: invalid type: integer `7`, expected a string");
  // The level id and theme keys are left out altogether, which works like null. The colour uses
  // both ends of the range, 0 and 255, which are allowed.
  ok("open_level_editor", Json{{"newLevelName", "N"}, {"background", Json::array({0, 128, 255})}});
  EXPECT_EQ(app.windows().at(editor_windows().at(0)).background, (Rgb{0, 128, 255}));
  // The one window is from the accepted call just above; the refusals before it stopped at their
  // arguments.
  EXPECT_EQ(editor_windows().size(), 1u) << "no refused call opened a window";
}

}  // namespace
}  // namespace tessaloom
