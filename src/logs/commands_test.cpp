/*
 * Runs `logs_save` through the fake app, with real files in a temporary folder and a folder dialog
 * whose answers are set by the test. The tests compare what the page is told with what the log
 * received, because on failure the page gets a fixed code and the reason stays in the log. While a
 * test runs, the log's output goes to a vector in the fixture.
 */
#include "logs/commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "logs/log.h"
#include "testing/fake_app.h"

namespace tessaloom::logs {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder for one test and removes it with everything in it, archives included.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaloom-logs-save-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a writable
    // string.
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// Captures the log's lines in place of the file output.
class LogsSave : public ::testing::Test {
 protected:
  void SetUp() override {
    install_output([this](Level level, std::string_view target, std::string_view message) {
      // Guarded because a command may log from a thread other than the test's.
      std::lock_guard lock(mutex);
      lines.push_back(std::string(level_name(level)) + " " + std::string(target) + ": " + std::string(message));
    });
    // Laid out under the "data" folder that the tests hand to FakeApp, so the archive has a log
    // file to take in.
    fs::create_directories(temp.path / "data" / "logs");
    std::ofstream(temp.path / "data" / "logs" / "tessaloom.log") << "a line\n";
  }
  // The output captures the fixture, so it has to be taken out before the fixture is destroyed.
  void TearDown() override { install_output(nullptr); }
  static std::string_view level_name(Level level) {
    // Any level other than error and warn is shown as INFO.
    return level == Level::error ? "ERROR" : level == Level::warn ? "WARN" : "INFO";
  }
  std::vector<std::string> logged() {
    // Copies the lines under the lock, so the caller can compare them without holding it.
    std::lock_guard lock(mutex);
    return lines;
  }

  TempFolder temp;
  std::mutex mutex;
  std::vector<std::string> lines;
};

TEST_F(LogsSave, AnswersNullAndDoesNothingWhenTheDialogIsCancelled) {
  testing::FakeApp app(temp.path / "data");
  // No folder answer is queued, which the fake treats as a cancelled dialog.
  auto answer = testing::call_command(app, "logs_save", Json{{"title", "Choose a folder for the logs"}}, "main");
  // Two layers to check: there has to be an answer, and the result inside it has to be a success.
  // The message reads the error text only when there is one.
  ASSERT_TRUE(answer && *answer) << (answer && !*answer ? answer->error().text : "");
  EXPECT_TRUE((*answer)->json().is_null());
  ASSERT_EQ(app.dialogs_.folders.size(), 1u);
  EXPECT_EQ(app.dialogs_.folders[0].title, "Choose a folder for the logs");
  EXPECT_EQ(app.dialogs_.folders[0].parent_label, "main");
  // Even "saving the logs" is missing, since that line is written only after a folder was picked.
  EXPECT_TRUE(logged().empty());
}

TEST_F(LogsSave, SavesTheArchiveInThePickedFolderAndAnswersItsName) {
  testing::FakeApp app(temp.path / "data");
  fs::create_directories(temp.path / "picked");
  app.dialogs_.folder_answers.push_back(temp.path / "picked");
  auto answer = testing::call_command(app, "logs_save", Json{{"title", "t"}});
  ASSERT_TRUE(answer && *answer) << (answer && !*answer ? answer->error().text : "");
  const std::string name = (*answer)->json().get<std::string>();
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test; the rest of the name isn't fixed here.
  EXPECT_EQ(name.rfind("tessaloom-logs-", 0), 0u) << name;
  EXPECT_TRUE(fs::is_regular_file(temp.path / "picked" / name));
  EXPECT_EQ(logged(), (std::vector<std::string>{"INFO tessaloom_lib::logs: saving the logs",
                                                "INFO tessaloom_lib::logs: saved the logs as " + name}));
}

TEST_F(LogsSave, TellsThePageOnlyLogsSaveFailedAndLogsTheReason) {
  testing::FakeApp app(temp.path / "data");
  // This folder is never created, so the dialog succeeds and making the archive fails.
  app.dialogs_.folder_answers.push_back(temp.path / "vanished");
  auto answer = testing::call_command(app, "logs_save", Json{{"title", "t"}});
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(answer->error().text, "logs_save_failed");
  // The last line is compared because "saving the logs" was already written before the archive
  // failed.
  EXPECT_EQ(logged().back(),
            "ERROR tessaloom_lib::logs: couldn't save the logs: can't make the zip: No such file or directory");

  // The picked folder exists this time, so the failure comes from finding the log folder, one step
  // earlier than before.
  app.data_dir_failure = "no data folder";
  app.dialogs_.folder_answers.push_back(temp.path);
  answer = testing::call_command(app, "logs_save", Json{{"title", "t"}});
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(answer->error().text, "logs_save_failed");
  EXPECT_EQ(logged().back(), "ERROR tessaloom_lib::logs: couldn't save the logs: no data folder");

  // A folder that was chosen but has no local path is a failure, not a cancel.
  app.dialogs_.folder_failure = "the chosen folder smb://nas/logs has no local path";
  // The data folder's failure is still set, but the dialog comes first, so its reason is the one
  // logged.
  answer = testing::call_command(app, "logs_save", Json{{"title", "t"}});
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(answer->error().text, "logs_save_failed");
  EXPECT_EQ(logged().back(),
            "ERROR tessaloom_lib::logs: couldn't save the logs: the chosen folder smb://nas/logs has no local path");
}

TEST_F(LogsSave, RefusesACallWithoutATitle) {
  testing::FakeApp app(temp.path / "data");
  auto answer = testing::call_command(app, "logs_save", Json::object());
  ASSERT_TRUE(answer && !*answer);
  EXPECT_EQ(answer->error().text,
            "invalid args `title` for command `logs_save`: command logs_save missing required key title");
  // The title is read before the dialog opens, so a refused call never shows one.
  EXPECT_TRUE(app.dialogs_.folders.empty());
}

}  // namespace
}  // namespace tessaloom::logs
