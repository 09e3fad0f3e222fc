#include "game/game_hold.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "game/mod.h"
#include "testing/fake_app.h"
#include "testing/file_permissions.h"
#include "testing/scratch_folder.h"

namespace tessaloom {
namespace {

struct Held {
  testing::ScratchFolder folder{"tessaloom-hold"};
  std::filesystem::path data = folder / "share" / "com.tessaloom.desktop";
  testing::FakeApp app{data};
  Game game;

  // What another copy of the app, or this one, finds at this moment.
  bool lock_free() {
    std::filesystem::create_directories(data);
    auto other = platform::try_lock_file(data / kGameLockName);
    return other && *other;
  }
};

TEST(GameHold, RefusalsLeaveNothingHeldAndTheOtherHoldersFlagAlone) {
  struct Case {
    const char* what;
    std::function<std::optional<platform::FileLock>(Held&)> arrange;
    std::string answer;
    bool flag_after;
  };
  const Case cases[] = {
      {"this process's flag taken",
       [](Held& h) {
         h.game.busy = true;
         return std::optional<platform::FileLock>();
       },
       "game_busy", true},
      {"another copy holding the lock",
       [](Held& h) {
         std::filesystem::create_directories(h.data);
         auto other = platform::try_lock_file(h.data / kGameLockName);
         return other ? std::move(*other) : std::nullopt;
       },
       "game_busy", false},
      {"no data folder",
       [](Held& h) {
         h.app.data_dir_failure = "the user's data folder is unknown";
         return std::optional<platform::FileLock>();
       },
       "the user's data folder is unknown", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Held h;
    auto other = c.arrange(h);
    auto hold = hold_game(h.game, h.app);
    ASSERT_FALSE(hold);
    EXPECT_EQ(hold.error().text, c.answer);
    EXPECT_EQ(h.game.busy.load(), c.flag_after);
    other.reset();
    if (!h.app.data_dir_failure) {
      EXPECT_TRUE(h.lock_free());
    }
  }
}

TEST(GameHold, HoldsFlagAndLockUntilItGoes) {
  Held h;
  {
    auto hold = hold_game(h.game, h.app);
    ASSERT_TRUE(hold) << hold.error().text;
    EXPECT_TRUE(h.game.busy.load());
    EXPECT_FALSE(h.lock_free());
    GameHold moved = std::move(*hold);
    EXPECT_TRUE(h.game.busy.load()) << "a move gives nothing back";
    EXPECT_FALSE(h.lock_free());
  }
  EXPECT_FALSE(h.game.busy.load());
  EXPECT_TRUE(h.lock_free());
  // At once again, as a second launch right after the first.
  auto again = hold_game(h.game, h.app);
  EXPECT_TRUE(again);
}

// The launch, the restore and the update all hold the game this way.
TEST(GameHold, AReadOnlyLockFileStillHoldsTheGameAgainstAnotherCopy) {
  namespace fs = std::filesystem;
  Held h;
  fs::create_directories(h.data);
  const fs::path file = h.data / kGameLockName;
  std::ofstream{file}.close();
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  testing::PermissionsBind bind;
  Game other;  // another copy of the app: a flag of its own, the same lock file
  {
    auto hold = hold_game(h.game, h.app);
    ASSERT_TRUE(hold) << hold.error().text;
    auto refused = hold_game(other, h.app);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "game_busy");
    EXPECT_FALSE(other.busy.load());
  }
  auto taken = hold_game(other, h.app);
  ASSERT_TRUE(taken) << taken.error().text;
  EXPECT_EQ(hold_game(h.game, h.app).error().text, "game_busy");
}

// Another thread that sees the flag come down and takes the game at once
// (a second launch right after the first) must find the lock free, or it
// would answer "game_busy" for a game nobody holds. The watcher's open file
// is ready beforehand, so the check after the flag is one call; the window
// a wrong order opens is short, so the release is watched many times over.
TEST(GameHold, TheLockIsFreeByTheTimeAnotherThreadSeesTheFlagDown) {
  Held h;
  std::filesystem::create_directories(h.data);
  const std::filesystem::path file = h.data / kGameLockName;
  int held_after_flag = 0;
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> watching{false};
    std::atomic<bool> saw_it_free{false};
    std::thread watcher;
    {
      auto hold = hold_game(h.game, h.app);
      ASSERT_TRUE(hold) << hold.error().text;
      watcher = std::thread([&] {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        watching = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (h.game.busy.load() && std::chrono::steady_clock::now() < deadline) {
        }
        saw_it_free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
      });
      while (!watching.load()) std::this_thread::yield();
    }
    watcher.join();
    if (!saw_it_free.load()) ++held_after_flag;
  }
  EXPECT_EQ(held_after_flag, 0) << "rounds in which the flag was down while the lock was still held";
}

TEST(GameHold, KeptUntilExitGivesNothingBack) {
  Held h;
  {
    auto hold = hold_game(h.game, h.app);
    ASSERT_TRUE(hold);
    hold->keep_until_exit();
  }
  EXPECT_TRUE(h.game.busy.load());
  EXPECT_FALSE(h.lock_free());
  EXPECT_EQ(hold_game(h.game, h.app).error().text, "game_busy");
}

}  // namespace
}  // namespace tessaloom
