/*
 * Hands events straight to `handle_window_event` and reads the fake app's record of close
 * requests, sent events and log lines. `Windows` shares its editor record with the app's states,
 * so a test can prepare the record and then see what the handler changed in it. Its near-miss
 * labels, such as "Main" and "main2", show that labels are matched exactly.
 */
#include <gtest/gtest.h>

#include "level_editor/windows.h"
#include "lib/run.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"

namespace tessaloom {
namespace {

using testing::FakeApp;
using testing::RecordedEvent;
using testing::RecordedLog;

constexpr const char* kLevelA = "0190d7a4-0000-7000-8000-00000000000a";
constexpr const char* kLevelB = "0190d7a4-0000-7000-8000-00000000000b";

// The main window, two editors holding levels, one editor holding none, and
// windows whose labels only look like the main window or an editor.
struct Windows {
  FakeApp app;
  std::shared_ptr<EditorWindows> editors = std::make_shared<EditorWindows>();
  RecordedLog log;

  Windows() {
    app.states().manage(editors);
    for (const char* label : {"level-editor-1", "level-editor-2", "level-editor-3", "Main", "main2", "level-editor"}) {
      app.add_window(label);
    }
    editors->levels["level-editor-2"] = kLevelB;
    editors->levels["level-editor-1"] = kLevelA;
  }
};

// Keeps the sending order and any repeats, so comparing the result also catches an event sent
// twice or out of turn.
std::vector<std::string> targets_of(const std::vector<RecordedEvent>& events, std::string_view name) {
  std::vector<std::string> targets;
  for (const auto& e : events) {
    if (e.event == name) targets.push_back(e.target);
  }
  return targets;
}

TEST(WindowEvents, ClosingTheMainWindowAsksEveryEditorToCloseAndNothingElse) {
  Windows w;
  handle_window_event(w.app, "main", WindowEvent::close_requested);
  // level-editor-3 is asked too although it holds no level: the editors to close are found among
  // the open windows, not in the record of levels.
  EXPECT_EQ(w.app.close_requests(), (std::vector<std::string>{"level-editor-1", "level-editor-2", "level-editor-3"}));
  EXPECT_TRUE(w.app.events().empty());
  EXPECT_EQ(w.editors->levels.size(), 2u) << "asking to close forgets nothing";
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(WindowEvents, ClosingAnyOtherWindowClosesNoOtherWindow) {
  // The blank at the end of "main " shows that a label isn't trimmed before it is compared.
  for (const char* label : {"level-editor-1", "Main", "main2", "main "}) {
    Windows w;
    handle_window_event(w.app, label, WindowEvent::close_requested);
    EXPECT_TRUE(w.app.close_requests().empty()) << label;
    EXPECT_TRUE(w.app.events().empty()) << label;
  }
}

TEST(WindowEvents, TheMainWindowsFocusTellsEachEditorAlone) {
  Windows w;
  handle_window_event(w.app, "main", WindowEvent::focused);
  const auto events = w.app.events();
  EXPECT_EQ(targets_of(events, "home-activated"),
            (std::vector<std::string>{"level-editor-1", "level-editor-2", "level-editor-3"}));
  // The targets above cover one event name; the total of three shows that nothing else went out
  // under another.
  EXPECT_EQ(events.size(), 3u);
  for (const auto& e : events) EXPECT_TRUE(e.payload.is_null());
  EXPECT_TRUE(w.app.close_requests().empty());
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(WindowEvents, AnEditorsFocusSendsNothing) {
  for (const char* label : {"level-editor-1", "Main", "main2"}) {
    Windows w;
    handle_window_event(w.app, label, WindowEvent::focused);
    EXPECT_TRUE(w.app.events().empty()) << label;
  }
}

TEST(WindowEvents, ADestroyedEditorIsForgottenAndTheRemainingLevelsAnnounced) {
  Windows w;
  handle_window_event(w.app, "level-editor-2", WindowEvent::destroyed);
  EXPECT_EQ(w.editors->levels.count("level-editor-2"), 0u);
  const auto events = w.app.events();
  ASSERT_EQ(events.size(), 1u);
  // One event addressed to "*", unlike the focus case, which sends a separate one to each editor.
  EXPECT_EQ(events[0].target, "*");
  EXPECT_EQ(events[0].event, "level-editors-changed");
  // The payload lists level ids, not window labels: B left with its window, so A alone remains.
  EXPECT_EQ(events[0].payload, Json::array({kLevelA}));

  handle_window_event(w.app, "level-editor-1", WindowEvent::destroyed);
  // The fake keeps what was sent earlier, so the second announcement is found at index 1.
  ASSERT_EQ(w.app.events().size(), 2u);
  EXPECT_EQ(w.app.events()[1].payload, Json::array()) << "the last level leaving is announced as an empty list";
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(WindowEvents, ADestroyedWindowThatHeldNoLevelSendsNothing) {
  // Three ways to hold no level: an open editor without an entry, the main window, and a label
  // whose extra blank keeps it from matching the entry of level-editor-1.
  for (const char* label : {"level-editor-3", "main", "level-editor-1 "}) {
    Windows w;
    handle_window_event(w.app, label, WindowEvent::destroyed);
    EXPECT_TRUE(w.app.events().empty()) << label;
    EXPECT_EQ(w.editors->levels.size(), 2u) << label;
  }
}

TEST(WindowEvents, APoisonedRecordForgetsNothingAndAnnouncesNothing) {
  Windows w;
  // level-editor-1 does hold a level and would normally be announced as gone, so the flag alone
  // explains the silence.
  w.editors->poisoned = true;
  handle_window_event(w.app, "level-editor-1", WindowEvent::destroyed);
  EXPECT_TRUE(w.app.events().empty());
  EXPECT_TRUE(w.log.lines().empty());
}

TEST(WindowEvents, FailedDeliveriesAreLoggedByTheEditorOperationsAndTheRestStillTold) {
  Windows w;
  // Stays set for both events below, so the three focus messages and the announcement all fail.
  w.app.fail_emit = "the page is gone";
  handle_window_event(w.app, "main", WindowEvent::focused);
  handle_window_event(w.app, "level-editor-1", WindowEvent::destroyed);
  const auto lines = w.log.lines();
  // One warning for each of the three editors and one error for the single announcement make four
  // lines.
  ASSERT_EQ(lines.size(), 4u);
  // Lines count from 0 and editors from 1. Finding all three shows that the first failure didn't
  // keep the others from being tried.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].level, logs::Level::warn);
    EXPECT_EQ(lines[i].message,
              "couldn't tell level-editor-" + std::to_string(i + 1) + " home was activated: the page is gone");
  }
  // The announcement is attempted only after the editor was forgotten, so this line also shows
  // that the record had changed before the sending failed.
  EXPECT_EQ(lines[3].level, logs::Level::error);
  EXPECT_EQ(lines[3].target, "tessaloom_lib::level_editor");
  EXPECT_EQ(lines[3].message, "couldn't announce the levels open in editors: the page is gone");
}

}  // namespace
}  // namespace tessaloom
