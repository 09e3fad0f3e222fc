/*
 * Drives the small game commands by name through a FakeApp, whose opener records addresses and
 * folders and can be told to fail. Answers, failure texts and log lines are checked together,
 * because the two commands that open something log first and pass the opener's failure on
 * unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/mod.h"
#include "testing/fake_app.h"
#include "testing/recorded_log.h"
#include "testing/steam_tree.h"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;
using testing::call_command;
using testing::FakeApp;
using testing::LogLine;
using Level = logs::Level;

const std::string kTarget = "tessaloom_lib::game";

// A command missing from the table and a command that failed are both recorded as test failures.
// The null returned then is also what a command without a payload gives, so the recorded failure
// is what tells them apart.
Json answer_of(FakeApp& app, const std::string& name) {
  auto answer = call_command(app, name, Json::object());
  EXPECT_TRUE(answer) << name << " isn't in the table";
  if (!answer) return nullptr;
  EXPECT_TRUE(*answer) << answer->error().text;
  return *answer ? answer->value().json() : Json(nullptr);
}

// Success counts as a test failure here and gives an empty text, so the caller's comparison fails
// as well.
std::string failure_of(FakeApp& app, const std::string& name) {
  auto answer = call_command(app, name, Json::object());
  if (!answer) return name + " isn't in the table";
  EXPECT_FALSE(*answer);
  return *answer ? "" : answer->error().text;
}

TEST(GameStatus, AnswersWhetherTheGameIsInstalledAndRunsAfreshEachTime) {
  testing::SteamTree tree;
  const auto t = testing::build_standard_tree(tree);
  testing::ProcessHome home(tree.home());
  testing::RecordedLog log;
  FakeApp app;
  auto game = std::make_shared<Game>();
  app.states().manage(game);

  EXPECT_EQ(answer_of(app, "game_status").dump(), R"({"installed":true,"running":false})");
  // The test keeps its own share of the state, so the change shows up in the next answer.
  game->running = true;
  EXPECT_EQ(answer_of(app, "game_status").dump(), R"({"installed":true,"running":true})");
  // Uninstalled while the application runs.
  fs::remove_all(t.game_folder);
  // The two flags are independent: removing the folder changes installed, while running keeps its
  // stored value.
  EXPECT_EQ(answer_of(app, "game_status").dump(), R"({"installed":false,"running":true})");
  EXPECT_TRUE(log.lines().empty());
}

TEST(GameStoreOpen, OpensTheStorePageAndLogsItFirst) {
  testing::RecordedLog log;
  FakeApp app;
  EXPECT_EQ(answer_of(app, "game_store_open"), Json(nullptr));
  const std::string url = TESSALOOM_STORE_PAGE_URL;
  EXPECT_EQ(store_page_url(), url);
  EXPECT_EQ(app.opener_.urls, std::vector<std::string>{url});
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::info, kTarget, "opening the game's store page"}}));

  app.opener_.fail_with = "no handler for https";
  EXPECT_EQ(failure_of(app, "game_store_open"), "no handler for https");
}

TEST(SaveBackupsOpen, CreatesTheFolderWhenNeededAndShowsIt) {
  testing::SteamTree scratch;
  const fs::path data = scratch.home() / "data" / "com.tessaloom.desktop";
  testing::RecordedLog log;
  FakeApp app(data);
  EXPECT_EQ(answer_of(app, "save_backups_open"), Json(nullptr));
  EXPECT_TRUE(fs::is_directory(data / "save-backups"));
  EXPECT_TRUE(fs::is_empty(data / "save-backups"));
  EXPECT_EQ(app.opener_.paths, std::vector<fs::path>{data / "save-backups"});
  EXPECT_EQ(answer_of(app, "save_backups_open"), Json(nullptr));  // an existing folder is fine
  // Two calls, two equal lines. The failing call below would add a third, so the check stands
  // before it.
  EXPECT_EQ(log.lines(), (std::vector<LogLine>(2, {Level::info, kTarget, "opening the backups' folder"})));

  app.opener_.fail_with = "no file browser";
  EXPECT_EQ(failure_of(app, "save_backups_open"), "no file browser");
}

TEST(SaveBackupsOpen, RejectsWithTheFailureWhenTheFolderCantBeHad) {
  testing::SteamTree scratch;
  {
    FakeApp app;
    app.data_dir_failure = "no data folder";
    EXPECT_EQ(failure_of(app, "save_backups_open"), "no data folder");
    EXPECT_TRUE(app.opener_.paths.empty());
  }
  scratch.write_file(scratch.home() / "data", "a file where the data folder should be");
  testing::RecordedLog log;
  FakeApp app(scratch.home() / "data");
  // A regular file stands where a parent folder is needed, so creating the backups' folder fails
  // with this POSIX text, before the log line and the opener are reached.
  EXPECT_EQ(failure_of(app, "save_backups_open"), "Not a directory");
  EXPECT_TRUE(app.opener_.paths.empty());
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace tessaloom
