/*
 * Exercises the label and id checks, the map operations and the tracking done for a save, all
 * without a real shell. The map tests work on a bare EditorWindows and mostly compare its whole
 * contents, so an extra or lost entry fails them as much as a wrong answer. The tracking tests go
 * through a fake app that records events, since whether a change is announced matters there as
 * much as what is stored.
 */
#include "level_editor/windows.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/fake_app.h"
#include "testing/recorded_log.h"

namespace tessaloom {
namespace {

using testing::FakeApp;

// Both are valid ids that differ only in the last character, with kA sorting before kB, which the
// sorted list test relies on.
constexpr const char* kA = "0190d7a4-0000-7000-8000-00000000000a";
constexpr const char* kB = "0190d7a4-0000-7000-8000-00000000000b";

TEST(LevelIds, OnlyLowerCaseHyphenatedUuidsPass) {
  struct Case {
    const char* id;
    bool passes;
  };
  // The 35 and 37 character rows stop at the length test, while the row in braces is 36 long and
  // fails only at its first character.
  const Case cases[] = {
      {"0190d7a4-0000-7000-8000-00000000000a", true},
      {"abcdef01-2345-6789-abcd-ef0123456789", true},
      {"0190D7A4-0000-7000-8000-00000000000A", false},  // upper case
      {"0190d7a4-0000-7000-8000-00000000000", false},   // 35 characters
      {"0190d7a4-0000-7000-8000-00000000000aa", false},  // 37
      {"0190d7a400000-7000-8000-00000000000a", false},   // hyphen missing at 8
      {"0190d7a4-0000-7000-8000-0000000-000a", false},   // hyphen out of place
      {"0190d7a4-0000-7000-8000-00000000000g", false},   // not hexadecimal
      {"{190d7a4-0000-7000-8000-00000000000}", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_level_id(c.id), c.passes) << c.id;
}

TEST(EditorLabels, AnEditorLabelBeginsWithThePrefixAndIsLongerThanTwelve) {
  EXPECT_TRUE(is_editor_label("level-editor-1"));
  EXPECT_TRUE(is_editor_label("level-editor-4294967295"));
  EXPECT_TRUE(is_editor_label("level-editor-"));
  EXPECT_FALSE(is_editor_label("level-editor"));
  EXPECT_FALSE(is_editor_label("main"));
  EXPECT_FALSE(is_editor_label("Level-editor-1"));
  EXPECT_FALSE(is_editor_label(" level-editor-1"));
}

TEST(EditorMap, ListsHeldIdsSortedByBytesWithDuplicatesKept) {
  EditorWindows windows;
  EXPECT_TRUE(list_editor_levels(windows).empty());
  windows.levels = {{"level-editor-3", kB}, {"level-editor-1", kA}, {"level-editor-2", kB}};
  EXPECT_EQ(list_editor_levels(windows), (std::vector<std::string>{kA, kB, kB}));
}

TEST(EditorMap, RegisteringAnswersWhetherTheEntryChanged) {
  EditorWindows windows;
  EXPECT_TRUE(register_editor_window(windows, "level-editor-1", kA));   // new label
  EXPECT_FALSE(register_editor_window(windows, "level-editor-1", kA));  // same id again
  EXPECT_TRUE(register_editor_window(windows, "level-editor-1", kB));   // another id
  EXPECT_TRUE(register_editor_window(windows, "level-editor-2", kB));   // two labels, one id
  EXPECT_EQ(windows.levels, (EditorMap{{"level-editor-1", kB}, {"level-editor-2", kB}}));
}

TEST(EditorMap, AWindowForALevelIsTheHolderOrTheNewLabelRecorded) {
  EditorWindows windows;
  EXPECT_EQ(editor_window_for_level(windows, "level-editor-5", kA), std::nullopt);
  EXPECT_EQ(windows.levels, (EditorMap{{"level-editor-5", kA}}));
  EXPECT_EQ(editor_window_for_level(windows, "level-editor-6", kA), "level-editor-5");
  EXPECT_EQ(windows.levels, (EditorMap{{"level-editor-5", kA}})) << "finding the holder records nothing";
  EXPECT_TRUE(level_in_editor(windows, kA));
  EXPECT_FALSE(level_in_editor(windows, kB));

  EXPECT_FALSE(forget_editor_window(windows, "level-editor-6"));
  EXPECT_TRUE(forget_editor_window(windows, "level-editor-5"));
  EXPECT_FALSE(level_in_editor(windows, kA));
}

TEST(EditorMap, APoisonedMapReadsAsEmptyAndTakesNoWrites) {
  EditorWindows windows;
  windows.levels = {{"level-editor-1", kA}};
  windows.poisoned = true;
  EXPECT_TRUE(list_editor_levels(windows).empty());
  EXPECT_FALSE(level_in_editor(windows, kA));
  // None usually means the label was recorded; here it is just the fallback, as the unchanged map
  // at the end shows.
  EXPECT_EQ(editor_window_for_level(windows, "level-editor-2", kB), std::nullopt);
  EXPECT_FALSE(register_editor_window(windows, "level-editor-3", kB));
  EXPECT_FALSE(forget_editor_window(windows, "level-editor-1"));
  EXPECT_EQ(windows.levels, (EditorMap{{"level-editor-1", kA}}));
}

TEST(EditorMap, AnOperationThatThrowsUnderTheLockPoisonsTheMapForGood) {
  EditorWindows windows;
  windows.levels = {{"level-editor-1", kA}};
  const bool answered = with_editor_map(windows, false, [](EditorMap& map) -> bool {
    // Erasing first leaves the map changed when the exception comes, the half-done state that
    // poisoning guards against. The throw is caught inside with_editor_map and answered with the
    // fallback.
    map.erase("level-editor-1");
    throw std::bad_alloc();
  });
  EXPECT_FALSE(answered);
  EXPECT_TRUE(windows.poisoned);
  // Calling try_lock from this thread is valid only because the lock_guard has already let go on
  // the way out of with_editor_map; the unlock after it keeps the calls below from deadlocking.
  EXPECT_TRUE(windows.mutex.try_lock()) << "the lock is released";
  windows.mutex.unlock();
  EXPECT_FALSE(register_editor_window(windows, "level-editor-2", kB));
  EXPECT_TRUE(list_editor_levels(windows).empty());
}

// The app must manage the same EditorWindows the test inspects, hence the shared pointer. The
// added window lets "level-editor-1" pass the check that it exists.
struct Tracking {
  FakeApp app;
  std::shared_ptr<EditorWindows> editors = std::make_shared<EditorWindows>();
  Tracking() {
    app.states().manage(editors);
    app.add_window("level-editor-1");
  }
};

TEST(TrackEditorWindow, AnEditorThatSavesHoldsTheLevelAndItIsAnnouncedOnChangeOnly) {
  Tracking t;
  track_editor_window(t.app, "level-editor-1", kA);
  track_editor_window(t.app, "level-editor-1", kA);
  EXPECT_EQ(t.editors->levels, (EditorMap{{"level-editor-1", kA}}));
  const auto events = t.app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "level-editors-changed");
  EXPECT_EQ(events[0].payload, Json::array({kA}));
}

TEST(TrackEditorWindow, TheMainWindowABadIdOrAWindowThatHasGoneRecordNothing) {
  struct Case {
    const char* label;
    const char* id;
  };
  // Each row is stopped by a different check: "main" by the label test, the upper-case id by the
  // id test, and "level-editor-2" because the fake app has no such window.
  const Case cases[] = {
      {"main", kA},
      {"level-editor-1", "0190D7A4-0000-7000-8000-00000000000A"},
      {"level-editor-2", kA},  // no such window any more
  };
  for (const auto& c : cases) {
    Tracking t;
    track_editor_window(t.app, c.label, c.id);
    EXPECT_TRUE(t.editors->levels.empty()) << c.label;
    EXPECT_TRUE(t.app.events().empty()) << c.label;
  }
}

}  // namespace
}  // namespace tessaloom
