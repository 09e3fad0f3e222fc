// A child that backs up and restores the save in a loop, killed with SIGKILL
// at random moments, never leaves a damaged backup or a lost save: every
// backup with its final name matches its record, and the save is whole (the
// old one or the restored one) or, when the kill came between the two
// renames, set aside whole in ".vqz-replaced", which the next backup puts
// back; a replaced save left in ".vqz-discarded" goes with the next backup.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "game/saves/back_up.h"
#include "game/saves/backup_list.h"
#include "game/saves/restore.h"
#include "game/saves/save_files.h"
#include "testing/faulty_files.h"
#include "testing/save_trees.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::saves {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kKills = 30;
constexpr auto kTimeBudget = 90s;

[[noreturn]] void churn(const fs::path& save, const fs::path& backups) {
  // The real files, slowed down just before the steps whose interruption
  // matters, so that kills land between them often enough.
  testing::FaultyFiles files;
  const auto pause = [](std::chrono::milliseconds length) {
    return [length](const fs::path&) { std::this_thread::sleep_for(length); };
  };
  files.add({.op = testing::FileOp::rename, .path_ends_with = ".vqz-restore", .action = pause(40ms)});
  files.add({.op = testing::FileOp::rename, .path_ends_with = ".snapshot.tmp", .action = pause(10ms)});
  files.add({.op = testing::FileOp::remove_all, .path_ends_with = ".tmp", .action = pause(5ms)});
  const GameProbe not_running = [] { return platform::GameRunning::no; };
  for (std::size_t i = 0;; ++i) {
    // Every other backup is clean, so the record of an unchanged save is
    // rewritten now and then.
    (void)back_up_save(files, save, backups, i % 2 == 0, std::chrono::system_clock::now());
    const auto listed = list_backup_folders(files, backups);
    if (listed.empty()) continue;
    const std::string name = listed[(i * 7) % listed.size()].path.filename().string();
    // As the command does once it has answered.
    if (restore_save(files, save, backups, name, false, std::chrono::system_clock::now(), not_running)) {
      remove_discarded_save(files, save);
    }
  }
}

TEST(SavesCrash, ABackupAndRestoreKilledAtRandomMomentsLosesNothing) {
  testing::ScratchFolder root{"tessaloom-saves-crash"};
  const fs::path save = root / "Saved Games/Gloamreach";
  const fs::path replaced = root / "Saved Games/Gloamreach.vqz-replaced";
  const fs::path discarded = root / "Saved Games/Gloamreach.vqz-discarded";
  const fs::path backups = root / "save-backups";
  const testing::FileMap a = testing::small_save("a");
  const testing::FileMap b = [] {
    auto m = testing::small_save("b");
    m["extra/only-in-b.bin"] = std::string(200000, 'b');
    return m;
  }();
  testing::write_files(save, a);
  testing::write_backup(backups, "2000-01-01T00-00-00Z", {.files = a, .clean = true});
  testing::write_backup(backups, "2000-01-01T00-00-01Z", {.files = b, .clean = true});
  const auto is_a_save = [&](const testing::FileMap& m) { return m == a || m == b; };

  std::mt19937 random(std::random_device{}());
  const auto deadline = std::chrono::steady_clock::now() + kTimeBudget;
  int put_back = 0;
  for (int kill_number = 0; kill_number < kKills && std::chrono::steady_clock::now() < deadline; ++kill_number) {
    SCOPED_TRACE("kill " + std::to_string(kill_number));
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      churn(save, backups);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(1, 400)(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

    auto& files = platform::system_files();
    for (const auto& backup : list_backup_folders(files, backups)) {
      SCOPED_TRACE(backup.path.filename().string());
      ASSERT_TRUE(backup.info) << "a finished backup without a whole record";
      const auto list = without_record(list_save_files(files, backup.path).value());
      EXPECT_EQ(list.size(), backup.info->files);
      EXPECT_EQ(save_digest(files, backup.path, list).value(), backup.info->digest);
      testing::FileMap held = testing::read_files(backup.path);
      held.erase("snapshot.json");
      EXPECT_TRUE(is_a_save(held));
    }
    if (fs::exists(save)) {
      ASSERT_TRUE(is_a_save(testing::read_files(save)));
    } else {
      const testing::FileMap aside = testing::read_files(replaced);
      ASSERT_TRUE(is_a_save(aside)) << "neither the save nor a whole one set aside";
      ASSERT_TRUE(back_up_save(files, save, backups, false, std::chrono::system_clock::now()));
      EXPECT_EQ(testing::read_files(save), aside) << "the next backup puts it back";
      EXPECT_FALSE(fs::exists(replaced));
      ++put_back;
    }
    // A replaced save whose removal was cut short goes with the next backup.
    if (fs::exists(discarded)) {
      ASSERT_TRUE(back_up_save(files, save, backups, false, std::chrono::system_clock::now()));
      EXPECT_FALSE(fs::exists(discarded));
    }
  }
  std::cout << "the save was found set aside after " << put_back << " of the kills\n";
}

}  // namespace
}  // namespace tessaloom::game::saves
