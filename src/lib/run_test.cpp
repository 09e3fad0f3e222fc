/*
 * Drives `run` against a shell that only records, so the order of assembly, the exit code and the
 * application's end can be checked without a window or an event loop. RecordingShell notes its
 * calls as steps, keeps the hooks it is handed and gives back answers the test set beforehand. A
 * test that needs something to happen while the application is up puts it in `during_loop`, which
 * runs inside `run_loop`. The managed states belong to the shell, not to `run`, so what the end
 * did to them can still be read after `run` has returned.
 */
#include "lib/run.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "game/mod.h"
#include "level_editor/windows.h"
#include "levels/database.h"
#include "lib/command_table.h"
#include "session_store/states.h"
#include "testing/levels_db.h"
#include "testing/scratch_folder.h"
#include "update/download_file.h"

namespace tessaloom {
namespace {

// Records what `run` asks of the shell, in order.
class RecordingShell final : public ShellBuilder {
 public:
  std::vector<std::string> steps;
  std::optional<AppContext> built;
  // Ready by default, so a test reaches the loop unless it sets an error or `handed_over` first.
  Result<Built> build_answer = Built::ready;
  int loop_answer = 0;
  CommandHandler command_handler = nullptr;
  WindowEventListener listener = nullptr;
  SetupHook setup_hook = nullptr;

  void register_service(std::string_view name) override { steps.push_back("service " + std::string(name)); }
  ManagedStates& states() override { return states_; }
  void set_command_handler(CommandHandler handler) override {
    // The states found at this moment become part of the step's text, so comparing the steps also
    // proves that they were managed before the handler was installed.
    steps.push_back("command handler" + managed());
    command_handler = handler;
  }
  void add_window_event_listener(WindowEventListener l) override {
    steps.push_back("window listener");
    listener = l;
  }
  void set_setup(SetupHook hook) override {
    steps.push_back("setup");
    setup_hook = hook;
  }
  Result<Built> build(AppContext context) override {
    steps.push_back("build");
    built = std::move(context);
    return build_answer;
  }
  void set_sudden_end(std::function<void()> end) override {
    // An empty function withdraws the hook, so setting it and clearing it leave different steps.
    steps.push_back(end ? "sudden end" : "no sudden end");
    sudden_end = std::move(end);
  }
  std::function<void()> sudden_end;
  void show_start_failure(const std::string& text) override { steps.push_back("start failure " + text); }
  int run_loop() override {
    steps.push_back("loop");
    // Runs before the loop answers, while everything `run` set up is still in place.
    if (during_loop) during_loop();
    return loop_answer;
  }
  std::function<void()> during_loop;

 private:
  // Which of the states exist by the time the handlers are installed.
  std::string managed() {
    // The names come out in this fixed order, whatever order the states were managed in; a state
    // that doesn't exist yet is left out.
    std::string out;
    if (states_.get<SignInState>()) out += " SignInState";
    if (states_.get<PendingUpdate>()) out += " PendingUpdate";
    if (states_.get<EditorWindows>()) out += " EditorWindows";
    if (states_.get<Game>()) out += " Game";
    if (states_.get<update::UpdateDownload>()) out += " UpdateDownload";
    return out;
  }
  ManagedStates states_;
};

TEST(Run, AssemblesTheApplicationInOrderAndAnswersTheLoopsExitCode) {
  RecordingShell shell;
  shell.loop_answer = 0;
  AssetTable assets;
  EXPECT_EQ(run(shell, assets), 0);
  // The two sudden-end steps stand on either side of "loop": the hook is set once the build has
  // succeeded and cleared when the loop has returned.
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"service opener", "service dialog", "service updater",
                                                   "command handler SignInState PendingUpdate EditorWindows Game UpdateDownload",
                                                   "window listener", "setup", "build", "sudden end", "loop",
                                                   "no sudden end"}));
  EXPECT_EQ(shell.command_handler, &dispatch_command);
  EXPECT_EQ(shell.listener, &handle_window_event);
  EXPECT_EQ(shell.setup_hook, &setup);
  ASSERT_TRUE(shell.built);
  // Compares addresses: the context has to point at the caller's own table.
  EXPECT_EQ(shell.built->assets, &assets);
  EXPECT_EQ(shell.built->main_window.label, "main");
  // An exact count, so allowing one permission more or fewer means changing this number too.
  EXPECT_EQ(shell.built->permissions.allowed.size(), 95u);
  // The managed values start empty.
  auto game = shell.states().get<Game>();
  EXPECT_FALSE(game->running.load());
  EXPECT_FALSE(game->busy.load());
  EXPECT_TRUE(shell.states().get<EditorWindows>()->levels.empty());
}

// Said on standard error and shown in a window: a start from the desktop's
// menu has no terminal.
TEST(Run, AFailedBuildEndsWith101BeforeTheLoopAndShowsWhy) {
  RecordingShell shell;
  const std::string text =
      "Another copy of Tessaloom is running on /d but doesn't answer. Wait for it, or end it and start Tessaloom "
      "again.";
  shell.build_answer = error(text);
  AssetTable assets;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(shell, assets), kStartupFailure);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "Tessaloom can't start: " + text + "\n");
  // Guards the index below: the size is unsigned, so subtracting 2 from a shorter list would wrap
  // round to a huge index.
  ASSERT_GE(shell.steps.size(), 2u);
  EXPECT_EQ(shell.steps[shell.steps.size() - 2], "build");
  EXPECT_EQ(shell.steps.back(), "start failure " + text);
  EXPECT_EQ(kStartupFailure, 101);
}

TEST(Run, AStartHandedToTheCopyThatRunsEndsWith0BeforeTheLoop) {
  RecordingShell shell;
  shell.build_answer = Built::handed_over;
  AssetTable assets;
  EXPECT_EQ(run(shell, assets), 0);
  // With "build" as the last step, there was no loop, no sudden-end hook and no failure window.
  EXPECT_EQ(shell.steps.back(), "build");
}

TEST(Run, TheQuitEndsAnUpdatesDownloadStillUnderWay) {
  RecordingShell shell;
  AssetTable assets;
  tessaloom::testing::ScratchFolder folder{"tessaloom-run"};
  // Declared outside the lambda so that it outlives the loop; otherwise its destructor could close
  // the file and hide whether `run` did. Optional because the state it is built on exists only
  // once `run` has managed it.
  std::optional<update::DownloadFile> download;
  shell.during_loop = [&] {
    download.emplace(*shell.states().get<update::UpdateDownload>());
    ASSERT_TRUE(download->open(folder.path()));
    // Proves that a file really is open here, so the -1 checked later can only come from the end.
    ASSERT_GE(shell.states().get<update::UpdateDownload>()->fd, 0);
  };
  EXPECT_EQ(run(shell, assets), 0);
  // The process ends here without unwinding: the download's own end never comes.
  EXPECT_EQ(shell.states().get<update::UpdateDownload>()->fd, -1);
  EXPECT_TRUE(tessaloom::testing::names_in(folder.path()).empty());
  const std::uint8_t piece[] = {1};
  // The object is still alive but its file is closed, so a write has to be refused.
  EXPECT_FALSE(download->write(piece));
}

// After the loop, or without it when the display went away, levels.db
// alone holds the levels.
TEST(Run, TheEndLeavesLevelsDbWholeOnItsOwn) {
  for (const bool sudden : {false, true}) {
    SCOPED_TRACE(sudden ? "the sudden end" : "the end after the loop");
    RecordingShell shell;
    AssetTable assets;
    tessaloom::testing::LevelsFixture db;
    tessaloom::testing::ScratchFolder folder{"tessaloom-run"};
    std::optional<update::DownloadFile> download;
    auto names_after_the_end = std::set<std::string>{};
    shell.during_loop = [&] {
      // This shell keeps the setup hook without calling it, so the test manages the levels itself
      // for the end to find them among the states.
      shell.states().manage(db.levels);
      for (int n = 1; n <= 3; ++n) {
        const auto id = tessaloom::testing::level_id(n);
        ASSERT_TRUE(levels::save_level(*db.levels, tessaloom::testing::named_level(id, "Yard"), std::nullopt));
      }
      // The write-ahead log has to exist now, or finding it gone after the end would prove
      // nothing.
      ASSERT_TRUE(std::filesystem::exists(db.folder / "levels.db-wal"));
      download.emplace(*shell.states().get<update::UpdateDownload>());
      ASSERT_TRUE(download->open(folder.path()));
      if (!sudden) return;
      ASSERT_TRUE(shell.sudden_end);
      // The loop still returns after this, so `run` also has to get through its ordinary end with
      // the levels and the download already closed, and answer 0.
      shell.sudden_end();
      // The process ends here, before the loop returns.
      names_after_the_end = tessaloom::testing::names_in(db.folder.path());
      EXPECT_TRUE(tessaloom::testing::names_in(folder.path()).empty());
    };
    EXPECT_EQ(run(shell, assets), 0);
    // What the end reads is gone with run(): a display lost later ends nothing.
    EXPECT_FALSE(shell.sudden_end);
    // In the sudden case the names were read inside the loop, so the ordinary end can't have done
    // the tidying for it.
    if (!sudden) names_after_the_end = tessaloom::testing::names_in(db.folder.path());
    EXPECT_EQ(names_after_the_end, (std::set<std::string>{"levels.db"}));
    tessaloom::testing::ScratchFolder copy{"tessaloom-run-copy"};
    // Takes the database file without any companion, so a count of 3 shows that all three saves
    // had reached it.
    std::filesystem::copy_file(db.file(), copy / "levels.db");
    EXPECT_EQ(tessaloom::testing::sql_value(copy / "levels.db", "SELECT count(*) FROM levels"), "3");
    // Nothing reaches the file after the end.
    EXPECT_FALSE(levels::get_level(*db.levels, tessaloom::testing::level_id(1)));
  }
}

}  // namespace
}  // namespace tessaloom
