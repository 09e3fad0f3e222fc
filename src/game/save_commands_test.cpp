/*
 * Runs the save commands through a command table on a temporary home with an installed game, a
 * save and two backups. The process list is scripted, so a test decides what each check of the
 * game sees. The tests then compare what can be observed from outside: the answer, the steps sent
 * on the channel, the events, the signals, the log lines and the files of the save. Refusals and
 * failures must leave the save as it was and the busy flag as they found it.
 */
#include "game/save_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/mod.h"
#include "game/saves/backup_list.h"
#include "lib/command_table.h"
#include "testing/fake_platform.h"
#include "testing/game_files.h"
#include "testing/recorded_log.h"
#include "testing/save_trees.h"
#include "testing/steam_tree.h"
#include "testing/table_call.h"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using platform::GameRunning;
using testing::FileMap;
using testing::LogLine;
using Level = logs::Level;

// The log target expected on every line these tests compare.
const std::string kTarget = "tessaloom_lib::game";

// Writes a package with a single entry. Its name alone decides whether the game counts as holding
// our levels, and so whether the safety backup is marked clean.
void write_package(const fs::path& game_folder, std::string_view entry) {
  testing::TestPackage package;
  package.entries = {testing::package_entry(entry, "x")};
  testing::write_test_package(game_folder / "data/levels.package", package);
}
// The newer of the harness's two backups, one second after stamp_at(0).
const std::string kChosen = testing::stamp_at(1);

// A home with the game installed, its save in the prefix, two backups, and
// the save commands on the test's process list and clock.
struct Harness {
  // The script holds the answers to successive checks of whether the game runs; by default it
  // doesn't.
  explicit Harness(std::deque<GameRunning> script = {GameRunning::no}, bool with_save = true)
      : processes(std::move(script)) {
    tree.write_manifest(tree.native_root(), std::nullopt);
    game_folder = tree.install_game(tree.native_root());
    fs::create_directories(game_folder / "data");
    // An entry that doesn't count as one of our levels, so a safety backup is clean unless a test
    // rewrites the package.
    write_package(game_folder, "data/levels/garden_01.entities");
    if (with_save) save = tree.write_save(tree.native_root(), old_save);
    // The two backups differ in the clean mark, so the listing shows both values.
    testing::write_backup(backups, testing::stamp_at(0), {.files = testing::small_save("zero"), .clean = true});
    testing::write_backup(backups, kChosen, {.files = chosen});
    // The app shares this Game with the harness, so tests can set and read the flags that the
    // commands use.
    app.states().manage(game);
    add_save_commands(table, {&processes, &clock});
  }

  // A command missing from the table becomes an error with its name, so a wrong name fails with a
  // clear text.
  Result<Answer> call(const std::string& name, const Json& args) {
    auto answer = testing::call_on_table(table, app, name, args);
    return answer ? std::move(*answer) : Result<Answer>(error(name + " isn't in the table"));
  }
  // The steps channel is passed as a string naming id 7, which steps() checks on the way back.
  Result<Answer> restore(const std::string& name = kChosen) {
    return call("save_restore", Json{{"name", name}, {"steps", "__channel__:7"}});
  }
  // The backup taken now, beside the two named in 2031.
  game::saves::BackupFolder safety_backup() {
    // The restore stamps this backup with the real time, not the fake clock, so its name can't be
    // known here. It is found by removing the two others.
    auto listed = game::saves::list_backup_folders(platform::system_files(), backups);
    EXPECT_EQ(listed.size(), 3u);
    std::erase_if(listed, [](const auto& b) { return b.path.filename().string().starts_with("2031-"); });
    return listed.empty() ? game::saves::BackupFolder{} : listed.front();
  }
  // Checks the channel and the window of every message as it collects them, so a test need only
  // compare the contents.
  std::vector<Json> steps() {
    std::vector<Json> sent;
    for (const auto& m : app.channel_messages()) {
      EXPECT_EQ(m.channel.id, 7u);
      EXPECT_EQ(m.channel.window_label, "main");
      sent.push_back(*m.json);
    }
    return sent;
  }

  // Members are built in this order and destroyed in reverse. The tree comes first because the
  // paths below read it; the table comes last because its restore command points at the processes
  // and the clock.
  testing::SteamTree tree;
  testing::ProcessHome home{tree.home()};
  fs::path data = tree.home() / ".local/share/com.tessaloom.desktop";
  fs::path backups = data / "save-backups";
  fs::path game_folder;
  fs::path save = platform::prefix_user_folder(tree.native_root()) / "Saved Games/Gloamreach";
  FileMap old_save = testing::small_save("old");
  FileMap chosen = testing::small_save("new");
  testing::ScriptedProcesses processes;
  testing::FakeClock clock;
  testing::FakeApp app{data};
  std::shared_ptr<Game> game = std::make_shared<Game>();
  CommandTable table;
};

TEST(SaveBackupsCommand, AnswersTheRowsNewestFirst) {
  Harness h;
  auto rows = h.call("save_backups", Json::object());
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(rows->json().dump(),
            R"([{"name":"2031-04-07T18-05-01Z","created":"2031-04-07T18:05:01Z",)"
            R"("progress":{"solved":1,"custom":0},"clean":false},)"
            R"({"name":"2031-04-07T18-05-00Z","created":"2031-04-07T18:05:00Z",)"
            R"("progress":{"solved":1,"custom":0},"clean":true}])");
  // Without a backup folder the answer is an empty list; without a data folder it is an error.
  fs::remove_all(h.backups);
  EXPECT_EQ(h.call("save_backups", Json::object())->json(), Json::array());
  h.app.data_dir_failure = "no data folder";
  EXPECT_EQ(h.call("save_backups", Json::object()).error().text, "no data folder");
}

TEST(SaveRestoreCommand, ClosesARunningGameAnnouncesItAndRestores) {
  // Our check, close_game's first check, then gone.
  Harness h({GameRunning::yes, GameRunning::yes, GameRunning::no});
  // Set beforehand, so finding it false later shows that the command cleared it.
  h.game->running = true;
  testing::RecordedLog log;
  auto answer = h.restore();
  ASSERT_TRUE(answer) << answer.error().text;
  EXPECT_EQ(answer->json(), Json(nullptr));
  EXPECT_EQ(h.steps(), (std::vector<Json>{"close", "restore"}));
  // A single polite request to end was enough, with no forced kill after it.
  EXPECT_EQ(h.processes.signals(), std::vector<platform::ProcessSignal>{platform::ProcessSignal::terminate});
  EXPECT_FALSE(h.game->running);
  // The hold is released by the time the answer is back.
  EXPECT_FALSE(h.game->busy);
  const auto events = h.app.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "*");
  EXPECT_EQ(events[0].event, "game-running");
  EXPECT_EQ(events[0].payload, Json(false));
  EXPECT_EQ(testing::read_files(h.save), h.chosen);
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::info, kTarget, "restoring the backup " + kChosen},
                                              {Level::info, kTarget, "restored the backup"}}));
  // The package holds none of our levels: the safety backup is clean.
  const auto safety = h.safety_backup();
  ASSERT_TRUE(safety.info);
  EXPECT_TRUE(safety.info->clean);
}

// Whether `path` is gone by a generous deadline, checked every few milliseconds.
bool goes_away(const fs::path& path) {
  // A steady clock, so a change of the system time can't shorten or stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Asks about the path itself and doesn't follow links, so a dangling link still counts as
  // present.
  while (fs::exists(fs::symlink_status(path))) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SaveRestoreCommand, OnlyRestoresWhenTheGameIsntRunning) {
  Harness h;
  // Replaces the harness's package with one holding a level of ours.
  write_package(h.game_folder, "data-common/vqz_0123_ab.entities");
  ASSERT_TRUE(h.restore());
  // The removal runs on the blocking pool after the answer, so the test has to wait for it.
  EXPECT_TRUE(goes_away(fs::path(h.save.native() + ".vqz-discarded"))) << "the replaced save is removed after the answer";
  EXPECT_EQ(h.steps(), std::vector<Json>{"restore"});
  EXPECT_TRUE(h.app.events().empty());
  EXPECT_TRUE(h.processes.signals().empty());
  EXPECT_EQ(testing::read_files(h.save), h.chosen);
  const auto safety = h.safety_backup();
  ASSERT_TRUE(safety.info);
  EXPECT_FALSE(safety.info->clean) << "our levels in the package: not clean";
}

TEST(SaveRestoreCommand, RefusesWhileBusyWithoutALogLine) {
  Harness h;
  // Set by hand, as if another operation held the game.
  h.game->busy = true;
  testing::RecordedLog log;
  // The refusal comes before the first log line and the first step, hence the empty lists below.
  EXPECT_EQ(h.restore().error().text, "game_busy");
  EXPECT_TRUE(h.game->busy) << "the flag belongs to the other operation";
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(h.steps().empty());
  EXPECT_EQ(testing::read_files(h.save), h.old_save);
}

TEST(SaveRestoreCommand, FailuresAreLoggedOnceAndReleaseTheFlag) {
  // `setup` breaks the harness before the call, and `steps` shows how far the restore got: nothing
  // before the process check, "close" once closing began, "restore" once the swap was tried.
  struct Case {
    const char* what;
    std::deque<GameRunning> script;
    std::function<void(Harness&)> setup;
    std::string name;
    std::string error;
    std::vector<Json> steps;
  };
  // The missing backup differs from an existing one only in the case of two letters, so names must
  // match exactly. For the game started meanwhile, the first check says no and the one inside
  // restore_save says yes. The last three cases fail while looking for folders, before the process
  // list is asked.
  const Case cases[] = {
      {"the process list can't be read", {GameRunning::unknown}, [](Harness&) {}, kChosen,
       "the game's processes can't be listed", {}},
      {"the game won't close", {GameRunning::yes}, [](Harness&) {}, kChosen, "the game didn't close", {"close"}},
      {"no such backup", {GameRunning::no}, [](Harness&) {}, "2031-04-07t18-05-01z", "backup_not_found", {"restore"}},
      {"the game started meanwhile", {GameRunning::no, GameRunning::yes}, [](Harness&) {}, kChosen,
       "the game is running", {"restore"}},
      {"no installation", {GameRunning::no}, [](Harness& h) { fs::remove_all(h.game_folder); }, kChosen,
       "no user folder", {}},
      {"the game never ran: no user folder in its prefix", {GameRunning::no},
       [](Harness& h) { fs::remove_all(platform::prefix_user_folder(h.tree.native_root())); }, kChosen,
       "no user folder", {}},
      {"no data folder", {GameRunning::no}, [](Harness& h) { h.app.data_dir_failure = "no data folder"; }, kChosen,
       "no data folder", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh harness per case, since a script is used up and a setup may delete folders.
    Harness h(c.script);
    c.setup(h);
    // Read after the setup, because one case deletes the user folder and the save with it.
    const FileMap before = testing::read_files(h.save);
    testing::RecordedLog log;
    EXPECT_EQ(h.restore(c.name).error().text, c.error);
    EXPECT_EQ(h.steps(), c.steps);
    EXPECT_FALSE(h.game->busy);
    EXPECT_EQ(testing::read_files(h.save), before);
    // Exactly two lines: the start and one error, with no success line and no repeat.
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::info, kTarget, "restoring the backup " + c.name},
                                                {Level::error, kTarget, "couldn't restore the save: " + c.error}}));
  }
}

TEST(SaveRestoreCommand, ReadsItsArgumentsBeforeTakingTheGame) {
  Harness h;
  testing::RecordedLog log;
  // The name is missing here; in the next call the channel is a number where a string is expected.
  EXPECT_FALSE(h.call("save_restore", Json{{"steps", "__channel__:7"}}));
  EXPECT_FALSE(h.call("save_restore", Json{{"name", kChosen}, {"steps", 7}}));
  EXPECT_FALSE(h.game->busy);
  // Not even the opening line is logged, since both calls end before the game is held.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(testing::read_files(h.save), h.old_save);
}

}  // namespace
}  // namespace tessaloom
