#include "platform/one_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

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

// The holder's loop, on a thread: it takes the requests until one came, for
// 10 s at most.
std::thread take_requests_until_one_came(const FolderClaim& claim, std::atomic<bool>& taken) {
  return std::thread([&claim, &taken] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!taken && std::chrono::steady_clock::now() < until) {
      if (take_show_requests(claim)) taken = true;
      std::this_thread::sleep_for(5ms);
    }
  });
}

TEST(OneCopy, ASecondClaimOnAFolderAsksItsHolderAndAnotherFolderIsClaimedBeside) {
  testing::ScratchFolder one{"tessaloom-copy"};
  testing::ScratchFolder two{"tessaloom-copy"};
  auto first = claim_data_folder(one.path(), 2s);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(*first);
  EXPECT_FALSE(take_show_requests(**first));

  // The holder takes the request while the second start waits for that.
  std::atomic<bool> taken = false;
  std::thread holder = take_requests_until_one_came(**first, taken);
  auto second = claim_data_folder(one.path(), 10s);
  holder.join();
  ASSERT_TRUE(second) << second.error().text;
  EXPECT_FALSE(*second);
  EXPECT_TRUE(taken);

  auto beside = claim_data_folder(two.path(), 2s);
  ASSERT_TRUE(beside) << beside.error().text;
  EXPECT_TRUE(*beside);

  // A holder that doesn't read (stopped or hung) fails the start with a
  // word; the request waits in the pipe for a holder that comes back.
  auto third = claim_data_folder(one.path(), 50ms);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().text, "another copy of Tessaloom runs on " + one.path().string() + " and doesn't answer");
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

bool pipe_has_waiting(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0;
}

TEST(OneCopy, AHolderThatEndsBeforeItReadsTheRequestLeavesTheFolderToTheStart) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  auto first = claim_data_folder(folder.path(), 2s);
  ASSERT_TRUE(first && *first);
  std::optional<Result<std::optional<FolderClaim>>> claimed;
  std::thread start([&] { claimed.emplace(claim_data_folder(folder.path(), 10s)); });
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!pipe_has_waiting((*first)->pipe_fd()) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(pipe_has_waiting((*first)->pipe_fd())) << "the request never came";
  first->reset();
  start.join();
  ASSERT_TRUE(*claimed) << (*claimed).error().text;
  EXPECT_TRUE(**claimed) << "no copy would run";
}

// The pipe is held open for writing too: once a later start has gone, a
// reader alone would see end-of-file at every poll and keep the loop busy.
TEST(OneCopy, TheHoldersPipeHasNothingToReadOnceALaterStartHasGone) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  auto first = claim_data_folder(folder.path(), 2s);
  ASSERT_TRUE(first && *first);
  std::atomic<bool> taken = false;
  std::thread holder = take_requests_until_one_came(**first, taken);
  auto second = claim_data_folder(folder.path(), 10s);
  holder.join();
  ASSERT_TRUE(second && !*second);
  ASSERT_TRUE(taken);
  pollfd watch{(*first)->pipe_fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&watch, 1, 0), 0) << "events " << watch.revents;
  EXPECT_FALSE(show_request_waiting(**first));
}

TEST(OneCopy, ARegularFileInThePipesPlaceIsReplacedByTheHolderOnly) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  const auto pipe = folder / std::string(kCopyPipeName);
  std::ofstream(pipe) << "x";
  auto first = claim_data_folder(folder.path(), 50ms);
  ASSERT_TRUE(first) << first.error().text;
  ASSERT_TRUE(*first);
  EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
  EXPECT_EQ((*first)->mended(), pipe.string() + " was a regular file: a named pipe took its place");

  // A later start can't ask a holder that reads another pipe, and leaves the
  // file alone: it isn't the holder.
  std::filesystem::remove(pipe);
  std::ofstream(pipe) << "x";
  auto second = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, pipe.string() + " isn't a named pipe");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(pipe)));

  first->reset();
  auto again = claim_data_folder(folder.path(), 50ms);
  ASSERT_TRUE(again && *again);
  EXPECT_TRUE((*again)->mended());
}

// A program that writes into the pipe again and again: one call takes a
// pipe full, and answers.
TEST(OneCopy, TakingRequestsEmptiesAFullPipe) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  auto first = claim_data_folder(folder.path(), 2s);
  ASSERT_TRUE(first && *first);
  const auto pipe = folder / std::string(kCopyPipeName);
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const std::string block(4096, 'p');
  std::size_t written = 0;
  while (true) {
    const ssize_t n = ::write(writer, block.data(), block.size());
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(writer);
  EXPECT_GE(written, 64u << 10);
  EXPECT_TRUE(show_request_waiting(**first));
  EXPECT_TRUE(take_show_requests(**first));
  EXPECT_FALSE(show_request_waiting(**first));
}

}  // namespace
}  // namespace tessaloom::platform
