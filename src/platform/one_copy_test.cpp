#include "platform/one_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "testing/child_program.h"
#include "testing/scratch_folder.h"

namespace tessaloom::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string not_answering(const fs::path& folder) {
  return "Another copy of Tessaloom is running on " + folder.string() +
         " but doesn't answer. Wait for it, or end it and start Tessaloom again.";
}

// Writes into the holder's pipe until it is full, as a program writing
// again and again would; answers how much went in (0 when it can't open it).
std::size_t fill_pipe(const fs::path& pipe) {
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) return 0;
  const std::string block(4096, 'p');
  std::size_t written = 0;
  while (true) {
    const ssize_t n = ::write(writer, block.data(), block.size());
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(writer);
  return written;
}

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
  EXPECT_EQ(third.error().text, not_answering(one.path()));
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
  auto lock = try_lock_folder(folder.path());
  ASSERT_TRUE(lock && *lock);
  auto refused = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, not_answering(folder.path()));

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
  // file alone: it isn't the holder. It waits for the holder to put a pipe
  // back, which this one doesn't.
  std::filesystem::remove(pipe);
  std::ofstream(pipe) << "x";
  auto second = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text, not_answering(folder.path()));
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
  EXPECT_GE(fill_pipe(folder / std::string(kCopyPipeName)), 64u << 10);
  EXPECT_TRUE(show_request_waiting(**first));
  EXPECT_TRUE(take_show_requests(**first));
  EXPECT_FALSE(show_request_waiting(**first));
}

// A reader that never finds the pipe dry, as with a writer always ahead of
// it: /dev/zero stands in for that pipe. Taking requests ends all the same.
TEST(OneCopy, TakingRequestsFromAPipeThatNeverRunsDryEnds) {
  const int zero = ::open("/dev/zero", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(zero, 0);
  // Shared with the thread, which a failure leaves running.
  auto claim = std::make_shared<FolderClaim>("/nowhere", ClaimLock::folder, FileLock(), OpenFile(zero, "/dev/zero"));
  auto answered = std::make_shared<std::promise<bool>>();
  auto answer = answered->get_future();
  std::thread reader([claim, answered] { answered->set_value(take_show_requests(*claim)); });
  if (answer.wait_for(10s) != std::future_status::ready) {
    reader.detach();
    FAIL() << "taking requests never ended";
  }
  reader.join();
  EXPECT_TRUE(answer.get());
}

// A holder that doesn't read while its pipe is full: a later start can't add
// its byte, and the requests there are asked enough. It waits for the holder
// as any later start does instead of failing at once.
TEST(OneCopy, ALaterStartThatMeetsAFullPipeCountsAsAsked) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  auto first = claim_data_folder(folder.path(), 2s);
  ASSERT_TRUE(first && *first);
  ASSERT_GT(fill_pipe(folder / std::string(kCopyPipeName)), 0u);
  auto later = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().text, not_answering(folder.path()));
  EXPECT_TRUE(take_show_requests(**first));
}

// The holder's loop as the shell runs it, on a thread: it puts back what of
// its claim has gone and takes the requests, until one came, for 10 s at most.
std::thread keep_claim_and_take_until_one_came(FolderClaim& claim, std::atomic<bool>& taken) {
  return std::thread([&claim, &taken] {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!taken && std::chrono::steady_clock::now() < until) {
      if (!claim_in_place(claim)) (void)put_claim_back(claim);
      if (take_show_requests(claim)) taken = true;
      std::this_thread::sleep_for(5ms);
    }
  });
}

void replace_by_file(const fs::path& path) {
  fs::remove(path);
  std::ofstream{path}.close();
}

// What a clean-up of "stale lock files", or a sync or restore tool, may do
// to the data folder while a copy runs.
struct Disturbance {
  const char* what;
  void (*make)(const fs::path& folder);
  // Where the folder's own lock holds the claim, a start that came before
  // the holder's next look would run beside it: the test lets the holder
  // look first. The socket name leaves no such time.
  bool look_first_on_folder = false;
};

const Disturbance kDisturbances[] = {
    {"app.lock removed", [](const fs::path& f) { fs::remove(f / "app.lock"); }},
    {"app.lock replaced by a new empty file", [](const fs::path& f) { replace_by_file(f / "app.lock"); }},
    {"app.fifo removed", [](const fs::path& f) { fs::remove(f / "app.fifo"); }},
    {"app.fifo replaced by a regular file", [](const fs::path& f) { replace_by_file(f / "app.fifo"); }},
    {"app.fifo replaced by another named pipe",
     [](const fs::path& f) {
       fs::remove(f / "app.fifo");
       ASSERT_EQ(::mkfifo((f / "app.fifo").c_str(), 0600), 0);
     }},
    {"app.lock and app.fifo removed",
     [](const fs::path& f) {
       fs::remove(f / "app.lock");
       fs::remove(f / "app.fifo");
     }},
    {"the folder replaced by a new one",
     [](const fs::path& f) {
       fs::rename(f, fs::path(f).concat(".old"));
       fs::create_directory(f);
     },
     true},
};

TEST(OneCopy, WhatIsDoneToTheFoldersFilesWhileACopyRunsLetsNoSecondCopyIn) {
  for (const ClaimLock way : {ClaimLock::folder, ClaimLock::lock_file}) {
    for (const auto& disturbance : kDisturbances) {
      SCOPED_TRACE(std::string(disturbance.what) +
                   (way == ClaimLock::folder ? ", the folder locked" : ", app.lock locked"));
      testing::ScratchFolder scratch{"tessaloom-copy"};
      const auto folder = scratch / "data";
      fs::create_directory(folder);
      auto first = claim_data_folder(folder, 2s, way);
      ASSERT_TRUE(first) << first.error().text;
      ASSERT_TRUE(*first);
      EXPECT_EQ((*first)->way(), way);
      disturbance.make(folder);
      if (way == ClaimLock::folder && disturbance.look_first_on_folder) {
        ASSERT_FALSE(claim_in_place(**first));
        auto put = put_claim_back(**first);
        ASSERT_TRUE(put) << put.error().text;
        EXPECT_NE(*put, "");
      } else {
        // A start at once, before the holder has looked or read: whatever
        // it finds of the folder's files, it doesn't run.
        auto at_once = claim_data_folder(folder, 50ms, way);
        ASSERT_FALSE(at_once && *at_once) << "a second copy would run";
        ASSERT_FALSE(at_once);
        EXPECT_EQ(at_once.error().text, not_answering(folder));
        // Its request, where it could leave one, isn't the next start's.
        (void)take_show_requests(**first);
      }

      std::atomic<bool> taken = false;
      std::thread holder = keep_claim_and_take_until_one_came(**first, taken);
      auto later = claim_data_folder(folder, 10s, way);
      holder.join();
      ASSERT_TRUE(later) << later.error().text;
      EXPECT_FALSE(*later) << "a second copy would run";
      EXPECT_TRUE(taken) << "the holder wasn't asked";

      // The claim is whole again: what its paths name is held.
      EXPECT_TRUE(claim_in_place(**first));
      auto other = way == ClaimLock::folder ? try_lock_folder(folder) : try_lock_file(folder / "app.lock");
      ASSERT_TRUE(other) << other.error().text;
      EXPECT_FALSE(*other) << "the lock is free";
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "app.fifo")));
    }
  }
}

// The socket name is the folder's, however a start reaches it: through a
// link, with both files gone, a start still meets the copy that runs, and a
// start on another folder runs beside it.
TEST(OneCopy, WhereTheLockFileHoldsTheClaimTheNameIsTheFoldersHoweverItIsReached) {
  testing::ScratchFolder scratch{"tessaloom-copy"};
  const auto folder = scratch / "data";
  fs::create_directory(folder);
  fs::create_directory_symlink(folder, scratch / "link");
  auto first = claim_data_folder(folder, 2s, ClaimLock::lock_file);
  ASSERT_TRUE(first && *first);
  fs::remove(folder / "app.lock");
  fs::remove(folder / "app.fifo");
  auto through_link = claim_data_folder(scratch / "link", 50ms, ClaimLock::lock_file);
  ASSERT_FALSE(through_link && *through_link) << "a second copy would run";

  fs::create_directory(scratch / "other");
  auto beside = claim_data_folder(scratch / "other", 2s, ClaimLock::lock_file);
  ASSERT_TRUE(beside) << beside.error().text;
  EXPECT_TRUE(*beside);

  first->reset();
  auto again = claim_data_folder(scratch / "link", 2s, ClaimLock::lock_file);
  ASSERT_TRUE(again) << again.error().text;
  EXPECT_TRUE(*again);
}

// A copy of an earlier version holds the lock file and reads the pipe, but
// no socket name: before it has put its lock file back, its pipe's reader is
// the copy that runs.
TEST(OneCopy, WhereTheLockFileHoldsTheClaimAReaderOfThePipeIsTheCopyThatRuns) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  const auto pipe = folder / std::string(kCopyPipeName);
  auto lock = try_lock_file(folder / "app.lock");
  ASSERT_TRUE(lock && *lock);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reading = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reading, 0);
  const FolderClaim earlier(folder.path(), ClaimLock::lock_file, std::move(**lock), OpenFile(reading, pipe));
  fs::remove(folder / "app.lock");
  std::atomic<bool> taken = false;
  std::thread holder = take_requests_until_one_came(earlier, taken);
  auto later = claim_data_folder(folder.path(), 10s, ClaimLock::lock_file);
  holder.join();
  ASSERT_TRUE(later) << later.error().text;
  EXPECT_FALSE(*later) << "a second copy would run";
  EXPECT_TRUE(taken);
  // The later start took the new file's lock only to look, and gave it back.
  auto own = try_lock_file(folder / "app.lock");
  ASSERT_TRUE(own);
  EXPECT_TRUE(*own);
}

// A program that merely reads the pipe (a stray `cat app.fifo`) holds no
// claim: with the folder's own lock free, a start runs.
TEST(OneCopy, WhereTheFolderHoldsTheClaimAReaderOfThePipeKeepsNoStartOut) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  const auto pipe = folder / "app.fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int stray = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(stray, 0);
  auto claim = claim_data_folder(folder.path(), 2s, ClaimLock::folder);
  ::close(stray);
  ASSERT_TRUE(claim) << claim.error().text;
  EXPECT_TRUE(*claim) << "a reader of the pipe kept the start out";
}

// A program the app starts (the game through Steam, a browser) may outlive
// it; it holds nothing of the claim, so the next start runs.
TEST(OneCopy, AProgramStartedWhileTheFolderIsClaimedHoldsNothingOfTheClaim) {
  for (const ClaimLock way : {ClaimLock::folder, ClaimLock::lock_file}) {
    SCOPED_TRACE(way == ClaimLock::folder ? "the folder locked" : "app.lock locked");
    testing::ScratchFolder folder{"tessaloom-copy"};
    auto first = claim_data_folder(folder.path(), 2s, way);
    ASSERT_TRUE(first && *first);
    testing::ChildProgram started({"cat"});
    ASSERT_TRUE(started.started());
    first->reset();
    auto next = claim_data_folder(folder.path(), 50ms, way);
    ASSERT_TRUE(next) << next.error().text;
    EXPECT_TRUE(*next) << "no copy would run";
    EXPECT_EQ(started.end(), 0);
  }
}

TEST(OneCopy, WhatCantBePutBackIsAFailureTheHolderTriesAgain) {
  testing::ScratchFolder scratch{"tessaloom-copy"};
  const auto folder = scratch / "data";
  fs::create_directory(folder);
  auto first = claim_data_folder(folder, 2s);
  ASSERT_TRUE(first && *first);

  // Gone, and then taken by a copy that started meanwhile.
  fs::rename(folder, scratch / "data.old");
  auto gone = put_claim_back(**first);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().text, "can't open " + folder.string() + ": No such file or directory");
  fs::create_directory(folder);
  {
    auto beside = claim_data_folder(folder, 2s);
    ASSERT_TRUE(beside && *beside);
    auto taken = put_claim_back(**first);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().text,
              folder.string() + " was replaced, and another copy of Tessaloom holds the one in its place");
  }
  auto put = put_claim_back(**first);
  ASSERT_TRUE(put) << put.error().text;
  EXPECT_EQ(*put, folder.string() + " was removed or replaced: this copy holds the one in its place; " +
                      (folder / "app.fifo").string() +
                      " was removed or replaced: this copy reads the named pipe in its place");
  EXPECT_TRUE(claim_in_place(**first));
}

// The failures of a start on a folder it can't use, in a player's words.
TEST(OneCopy, AFolderWhoseFilesCantBeMadeIsAFailureThatSaysWhatToDo) {
  testing::ScratchFolder folder{"tessaloom-copy"};
  const auto pipe = folder / std::string(kCopyPipeName);
  fs::create_directory(pipe);
  auto refused = claim_data_folder(folder.path(), 50ms);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "The data folder " + folder.path().string() + " can't be used: can't open " +
                                      pipe.string() +
                                      ": Is a directory. Once that is put right, start Tessaloom again.");
}

}  // namespace
}  // namespace tessaloom::platform
