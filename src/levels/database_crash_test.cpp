// A saver killed with SIGKILL at random moments never leaves a torn level:
// after each kill the file opens, passes SQLite's integrity check, and every
// level is exactly the version last reported as saved or the one after it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <sstream>
#include <thread>

#include "levels/database.h"
#include "testing/levels_db.h"
#include "testing/saved_versions.h"

extern char** environ;

namespace tessaloom::levels {
namespace {

using namespace std::chrono_literals;
using Versions = std::array<std::int64_t, testing::kSavedLevelCount>;

constexpr int kKills = 30;
constexpr auto kTimeBudget = 90s;

struct Saver {
  pid_t pid = -1;
  int output = -1;  // the read end of the saver's standard output
};

Saver start_saver(const std::filesystem::path& folder) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  const std::string program = TESSALOOM_LEVEL_SAVER;
  const std::string where = folder.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (spawned != 0) {
    ::close(pipe_ends[0]);
    return {};
  }
  return {pid, pipe_ends[0]};
}

// Everything the saver reported before it died: its last version per level.
Versions reported_versions(int output, Versions versions) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(output);
  std::istringstream lines(text);
  int k = 0;
  std::int64_t version = 0;
  while (lines >> k >> version) {
    if (k >= 0 && k < testing::kSavedLevelCount) versions[static_cast<std::size_t>(k)] = version;
  }
  return versions;
}

TEST(LevelsDatabaseCrash, ASaverKilledAtRandomMomentsLeavesOnlyWholeVersions) {
  testing::ScratchFolder folder{"tessaloom-levels-crash"};
  std::mt19937 random(std::random_device{}());
  Versions known{};  // what the file held after the last kill
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;

  for (int kill_number = 0; kill_number < kKills && std::chrono::steady_clock::now() < deadline; ++kill_number) {
    const Saver saver = start_saver(folder.path());
    ASSERT_GT(saver.pid, 0) << "couldn't start " << TESSALOOM_LEVEL_SAVER;
    // Now and then very early, so that the kill can land in the first
    // opening and its migration too.
    // On a slow machine the saver may not reach its later levels in 300 ms:
    // until it has, it lives longer and longer before the kill.
    const bool progressed = known[1] + known[2] > 0;
    const int longest_ms = kill_number % 5 == 0 ? 15 : progressed ? 300 : 300 << std::min(kill_number / 5, 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, longest_ms)(random)));
    ASSERT_EQ(::kill(saver.pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(saver.pid, &status, 0), saver.pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saver ended by itself (status " << status << ") at kill " << kill_number;
    const Versions reported = reported_versions(saver.output, known);

    Levels levels;
    auto connection = open_levels_db(folder.path());
    ASSERT_TRUE(connection) << connection.error().text << " at kill " << kill_number;
    levels.connection.emplace(std::move(*connection));
    ASSERT_EQ(testing::sql_value(folder / "levels.db", "PRAGMA integrity_check"), "ok") << "at kill " << kill_number;

    int ahead = 0;
    for (int k = 0; k < testing::kSavedLevelCount; ++k) {
      const auto index = static_cast<std::size_t>(k);
      SCOPED_TRACE("level " + std::to_string(k) + " at kill " + std::to_string(kill_number));
      auto stored = get_level(levels, testing::saved_level_id(k));
      std::int64_t version = 0;
      if (stored) {
        version = testing::saved_version(stored->content);
        ASSERT_EQ(stored->content, testing::saved_level(k, version)) << "a torn level";
        auto history = read_level_history(levels, testing::saved_level_id(k));
        ASSERT_TRUE(history && *history) << (history ? "no history" : history.error().text);
        const LevelHistory expected = testing::saved_history(k, version);
        EXPECT_EQ((*history)->cursor, expected.cursor);
        ASSERT_EQ((*history)->steps.size(), expected.steps.size());
        for (std::size_t i = 0; i < expected.steps.size(); ++i) {
          EXPECT_EQ((*history)->steps[i].step, expected.steps[i].step);
          EXPECT_EQ((*history)->steps[i].state, expected.steps[i].state);
        }
      } else {
        ASSERT_EQ(stored.error().text, "level_not_found");
      }
      // Nothing reported as saved is lost, and only the save under way when
      // the saver died may have landed unreported.
      EXPECT_GE(version, reported[index]);
      EXPECT_LE(version, reported[index] + 1);
      if (version == reported[index] + 1) ++ahead;
      known[index] = version;
    }
    EXPECT_LE(ahead, 1);
  }
  // The moments were random; the saver must at least have been caught
  // saving a few times for the test to have shown anything.
  EXPECT_GT(known[1] + known[2], 0);
  RecordProperty("saves", static_cast<int>(known[0] + known[1] + known[2]));
}

}  // namespace
}  // namespace tessaloom::levels
