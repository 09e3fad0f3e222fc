// A deployment killed with SIGKILL at random moments leaves only states the
// next run recognises: a record that parses whole, a whole original always
// somewhere, a live package that is the original or one the record names,
// and loose files that are whole and recorded. The next run then succeeds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "common/json.h"
#include "common/sha256.h"
#include "game/deploy/deploy_levels.h"
#include "game/deploy/original_package.h"
#include "game/schema/schema_cache.h"
#include "testing/deploy_game.h"
#include "testing/fake_platform.h"
#include "testing/faulty_files.h"
#include "testing/scratch_folder.h"

extern char** environ;

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 36;
constexpr auto kTimeBudget = 120s;
constexpr std::size_t kPackageBytes = 6u << 20;

constexpr int kEarlyKills = 6;

/** Whether the record at `path` came to name an applied deployment before a generous deadline. */
bool wait_for_applied(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    if (fs::exists(path, error)) {
      const std::string text = testing::read_text_file(path);
      if (parse_json_strict(text, 64, true) && parse_deploy_state(text).applied) return true;
    }
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

pid_t start_child(const fs::path& scratch) {
  const std::string program = TESSALOOM_DEPLOY_CRASHER;
  const std::string where = scratch.string();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(where.c_str()), nullptr};
  pid_t pid = -1;
  return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

TEST(DeployLevelsCrash, AChildKilledAtRandomMomentsLeavesOnlyRecognisedStates) {
  testing::ScratchFolder scratch{"tessaloom-deploy-crash"};
  const fs::path game = scratch / "game";
  const fs::path work = schema_work_folder(scratch / "data");
  const fs::path live = live_package_path(game);
  testing::write_deploy_game(game, testing::deploy_original_package(kPackageBytes));
  const auto original = testing::read_file_bytes(live);
  const std::string original_sha = sha256_hex(original);
  testing::FaultyFiles files;
  std::mt19937 random(std::random_device{}());
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  int deployed = 0;  // kills after which a deployment had been recorded

  for (int kill_number = 0; kill_number < kKills && std::chrono::steady_clock::now() < deadline; ++kill_number) {
    SCOPED_TRACE("kill " + std::to_string(kill_number));
    const pid_t pid = start_child(scratch.path());
    ASSERT_GT(pid, 0) << "couldn't start " << TESSALOOM_DEPLOY_CRASHER;
    if (deployed == 0 && kill_number >= kEarlyKills) {
      // A loaded machine may not have let any child finish a deployment in
      // its random moments; this kill waits for one, so the states after a
      // deployment are always among those checked.
      ASSERT_TRUE(wait_for_applied(work / "deploy.json")) << "no deployment was recorded in time";
    } else {
      // The first kills come early, so that the first run's copy is hit too.
      const int longest_ms = kill_number < kEarlyKills ? 40 * (kill_number + 1) : 600;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, longest_ms)(random)));
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

    State record;
    if (fs::exists(work / "deploy.json")) {
      const std::string text = testing::read_text_file(work / "deploy.json");
      ASSERT_TRUE(parse_json_strict(text, 64, true)) << "a torn record";
      record = parse_deploy_state(text);
      ASSERT_EQ(serialize_deploy_state(record), text);
    }
    for (const auto& [key, backup] : record.backups) {
      EXPECT_EQ(backup.sha256, original_sha);
      EXPECT_EQ(testing::read_file_bytes(backup_package_path(work, key)), original) << "a torn backup";
    }
    if (record.backups.empty()) {
      EXPECT_EQ(testing::read_file_bytes(live), original);
    }

    if (record.applied) ++deployed;
    ASSERT_TRUE(read_package_index(live)) << "the live package doesn't read";
    const std::string live_sha = sha256_hex(testing::read_file_bytes(live));
    const bool known = live_sha == original_sha ||
                       (record.applied && (live_sha == record.applied->package_sha256 ||
                                           record.applied->replaces == live_sha));
    EXPECT_TRUE(known) << "a live package nobody accounts for";

    if (fs::exists(game / "data-common")) {
      for (const auto& entry : fs::directory_iterator(game / "data-common")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("vqz_")) continue;
        const bool light = name.ends_with(".all_lightmap_data");
        if (!light && !name.ends_with(".all_paint_data")) continue;
        EXPECT_EQ(testing::read_text_file(entry.path()), light ? kLightFileBytes : kPaintFileBytes) << name;
        ASSERT_TRUE(record.applied) << name;
        const auto& added = record.applied->added_files;
        EXPECT_NE(std::find(added.begin(), added.end(), "data-common/" + name), added.end()) << name;
      }
    }
  }

  // The moments were random; the child must have been caught after some
  // deployment for the test to have shown anything.
  EXPECT_GT(deployed, 0);
  RecordProperty("deployed", deployed);

  testing::ScriptedLevelSide level_side;
  testing::ScriptedProcesses no_game;
  const auto result = deploy_levels({game, scratch / "data"}, {{{4, testing::deploy_level(4)}}}, {},
                                    [](double) {}, level_side.side(), {.processes = &no_game});
  ASSERT_TRUE(std::holds_alternative<Deployed>(result))
      << std::get<Failed>(std::get<DeployError>(result)).text;
  EXPECT_FALSE(fs::exists(game / "data/levels.package.vqz.tmp"));
  EXPECT_FALSE(fs::exists(work / "deploy.tmp"));
  for (const auto& [key, backup] : read_deploy_state(files, work).backups) {
    EXPECT_FALSE(fs::exists(fs::path(backup_package_path(work, key)).replace_extension("tmp")));
  }
}

}  // namespace
}  // namespace tessaloom::game::deploy
