/*
 * Starts the real logger on a folder under the system's temporary directory, writes lines through
 * info, warn and error, and reads the file back to compare its text. The logger outlives a single
 * call and refuses a second start, so the fixture stops it after each test. The last test needs no
 * logger and checks how a home folder string becomes the profile path that gets hidden.
 */
#include "logs/logging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "logs/log.h"
#include "testing/fake_app.h"

namespace tessaloom::logs {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaloom-logging-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer and not a literal.
    path = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Logging : public ::testing::Test {
 protected:
  // TearDown runs before the fixture's members are destroyed, so the logger is stopped before temp
  // deletes the folder its file is in.
  void TearDown() override { stop_logging(); }
  TempFolder temp;
};

TEST_F(Logging, WritesEveryLineOfTheProcessRedactedIntoTheLogFile) {
  LoggingSetup setup;
  setup.log_dir = temp.path / "logs";
  setup.profile_path = "/home/ann";
  // A fixed clock makes the time stamps comparable: 1741356309 seconds is 2025-03-07 14:05:09 UTC.
  setup.clock = [] { return std::chrono::system_clock::time_point(1741356309s); };
  ASSERT_TRUE(start_logging(setup));
  log_start_line("Tessaloom", "0.1.1");
  // A colon doesn't end a query value, so it goes with the token.
  error("tessaloom_lib::levels", "couldn't open /home/ann/db?token=abc: gone");
  warn("tessaloom_lib::game", "first\n  second");
  // The file is read while the logger still runs, so a line must be readable there as soon as its
  // call has returned.
  EXPECT_EQ(read_file(temp.path / "logs" / "tessaloom.log"),
            "2025-03-07 14:05:09Z INFO tessaloom_lib: Tessaloom 0.1.1 started\n"
            "2025-03-07 14:05:09Z ERROR tessaloom_lib::levels: couldn't open %USERPROFILE%/db?token=\u2026 gone\n"
            "2025-03-07 14:05:09Z WARN tessaloom_lib::game: first\n  second\n");
}

TEST_F(Logging, RefusesASecondStartAndKeepsTheFirstLog) {
  LoggingSetup first;
  first.log_dir = temp.path / "a";
  ASSERT_TRUE(start_logging(first));
  LoggingSetup second;
  second.log_dir = temp.path / "b";
  auto again = start_logging(second);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text, "a logger is installed already");
  info("t", "still here");
  EXPECT_NE(read_file(temp.path / "a" / "tessaloom.log").find("INFO t: still here\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(temp.path / "b"));
}

TEST_F(Logging, FailsWithTheFileSystemsTextWhenTheFolderCantBeMade) {
  // A regular file stands where a parent folder is needed, so the folder can't be made whatever
  // rights the test runs with.
  std::ofstream(temp.path / "file") << "x";
  LoggingSetup setup;
  setup.log_dir = temp.path / "file" / "logs";
  auto started = start_logging(setup);
  ASSERT_FALSE(started);
  EXPECT_NE(started.error().text.find("Not a directory"), std::string::npos) << started.error().text;
}

TEST_F(Logging, PluginLogsIntoTheAppsLogFolderAndReportsItsOwnFailures) {
  const char* saved_home = std::getenv("HOME");
  // The value is copied because setenv may invalidate the pointer getenv returned; afterwards the
  // pointer only tells whether HOME was set.
  const std::string home_before = saved_home ? saved_home : "";
  ::setenv("HOME", temp.path.c_str(), 1);
  testing::FakeApp app(temp.path / "data");
  log_plugin(app);
  info("tessaloom_lib", "saved " + (temp.path / "x.json").string());
  log_plugin(app);  // a second start is refused and said in the first log
  if (saved_home) {
    ::setenv("HOME", home_before.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }

  const std::string log = read_file(temp.path / "data" / "logs" / "tessaloom.log");
  EXPECT_NE(log.find("INFO tessaloom_lib: saved %USERPROFILE%/x.json\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ERROR tessaloom_lib::logs: couldn't keep the log in its folder: a logger is installed already\n"),
            std::string::npos)
      << log;
}

// The length counts after trailing slashes are dropped: "/rt/" has four bytes but is refused as
// "/rt", while "/root" passes. The byte 0xff makes the path invalid UTF-8, which is refused too.
TEST(ProfilePath, IsTheHomeFolderWhenItIsLongerThanThreeBytesOfText) {
  EXPECT_EQ(profile_path_from_home(nullptr), std::nullopt);
  EXPECT_EQ(profile_path_from_home("/"), std::nullopt);
  EXPECT_EQ(profile_path_from_home("/rt"), std::nullopt);
  EXPECT_EQ(profile_path_from_home("/rt/"), std::nullopt);
  EXPECT_EQ(profile_path_from_home("/home/\xff"), std::nullopt);
  EXPECT_EQ(profile_path_from_home("/root"), "/root");
  EXPECT_EQ(profile_path_from_home("/home/ann//"), "/home/ann");
}

}  // namespace
}  // namespace tessaloom::logs
