#include "platform/one_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;

TEST(OneCopy, ASecondClaimOnAFolderAsksItsHolderAndAnotherFolderIsClaimedBeside) {
  testing::ScratchFolder one{"tessaloom-copy"};
  testing::ScratchFolder two{"tessaloom-copy"};
  auto first = claim_data_folder(one.path(), 2s);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(*first);
  EXPECT_FALSE(take_show_requests(**first));

  // The holder takes the request while the second start waits for that.
  std::atomic<bool> taken = false;
  std::thread holder([&] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!taken && std::chrono::steady_clock::now() < until) {
      if (take_show_requests(**first)) taken = true;
      std::this_thread::sleep_for(5ms);
    }
  });
  auto second = claim_data_folder(one.path(), 10s);
  holder.join();
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_FALSE(*second);
  EXPECT_TRUE(taken);

  auto beside = claim_data_folder(two.path(), 2s);
  ASSERT_TRUE(beside) << beside.error().text;
  EXPECT_TRUE(*beside);

  // A holder too busy to read: the request waits in the pipe for it.
  auto third = claim_data_folder(one.path(), 50ms);
  ASSERT_TRUE(third) << third.error().text;
  EXPECT_FALSE(*third);
  EXPECT_TRUE(take_show_requests(**first));
  EXPECT_FALSE(take_show_requests(**first));

  // Once the holder has gone, the folder is free.
  first->reset();
  auto again = claim_data_folder(one.path(), 2s);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(*again);
}

TEST(OneCopy, AHolderThatNeverOpensItsPipeIsAFailureUntilItEnds) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  auto lock = try_lock_file(folder / std::string(kCopyLockName));
  ASSERT_TRUE(lock && *lock);
  auto refused = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "another copy of Tessaloom runs on " + folder.path().string() + " and doesn't answer");

  // A holder that ends while a start waits leaves the folder to that start:
  // the lock goes once the start has begun asking.
  std::atomic<bool> asking = false;
  std::optional<Result<std::optional<FolderClaim>>> claimed;
  std::thread start([&] {
    asking = true;
    claimed.emplace(claim_data_folder(folder.path(), 10s));
  });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!asking && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  lock->reset();
  start.join();
  ASSERT_TRUE(*claimed) << (*claimed).error().text;
  EXPECT_TRUE(**claimed);
}

TEST(OneCopy, AFileInThePipesPlaceIsNamed) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  std::ofstream(folder / std::string(kCopyPipeName)) << "x";
  auto claimed = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.error().text, (folder / std::string(kCopyPipeName)).string() + " isn't a named pipe");
}

}  // namespace
}  // namespace tessaloom::platform
