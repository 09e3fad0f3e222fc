/*
 * Checks a store queue through its visible effects: which jobs ran, in what order, on which
 * thread, and how many answers each call got. Timers gives call_within a running io_context and
 * Answers collects results and signals the first, so a test can wait for it. The second test
 * blocks the queue on a latch until every caller behind it has timed out, then releases it and
 * uses one last call to know the earlier ones are over.
 */
#include "session_store/store_queue.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessaloom::session_store {
namespace {

using namespace std::chrono_literals;

// A run time for the bounds' timers, on a thread of its own.
struct Timers {
  asio::io_context io;
  // Keeps io.run() from returning while no timer is pending, as before the first call. The thread
  // is declared last because it starts at once and uses io.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  std::thread thread{[this] { io.run(); }};
  ~Timers() {
    // Ends run() despite the work guard and any timer still pending; otherwise the join would wait
    // out the 10 s bounds.
    io.stop();
    thread.join();
  }
};

// The answers one call got, to see that there is exactly one.
struct Answers {
  std::mutex mutex;
  std::vector<Result<Json>> given;
  std::promise<void> first;
  std::function<void(Result<Json>)> taker() {
    return [this](Result<Json> answer) {
      std::lock_guard lock(mutex);
      given.push_back(std::move(answer));
      // Only the first answer sets the promise, since setting it twice throws; an extra answer
      // shows up in count() instead.
      if (given.size() == 1) first.set_value();
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return given.size();
  }
};

TEST(StoreQueue, RunsItsWorkInOrderOnOneThreadAndGoesOnAfterAThrow) {
  std::vector<int> done;
  std::vector<std::thread::id> threads;
  {
    // The inner scope ends the queue, which drains and joins its thread, so the vectors can be
    // read below without a lock.
    StoreQueue queue;
    for (int i = 0; i < 50; ++i) {
      queue.post([&, i] {
        done.push_back(i);
        threads.push_back(std::this_thread::get_id());
        if (i == 10) throw std::runtime_error("boom");
      });
    }
  }  // runs what was posted before it ends
  ASSERT_EQ(done.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(done[i], i);
  for (const auto& id : threads) EXPECT_EQ(id, threads[0]);
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

TEST(CallWithin, AnswersTheWorksResultOrTheSilenceOnceAndDropsALateResult) {
  Timers timers;
  StoreQueue queue;

  Answers quick;
  call_within(queue, timers.io, 10s, Abandoned::run, [] { return Result<Json>(Json("kept")); }, quick.taker());
  quick.first.get_future().wait();
  EXPECT_EQ(*quick.given.at(0), Json("kept"));

  Answers failing;
  call_within(queue, timers.io, 10s, Abandoned::run, []() -> Result<Json> { throw std::runtime_error("broke"); },
              failing.taker());
  failing.first.get_future().wait();
  ASSERT_FALSE(failing.given.at(0));
  EXPECT_EQ(failing.given.at(0).error().text, "broke");

  // A call that hangs past its bound; behind it a write and a read, whose
  // callers also give up while it hangs.
  std::latch release(1);
  // Atomic because the queue's thread sets them while the test's thread may read them.
  std::atomic<bool> hung_ended = false, write_ran = false, read_ran = false;
  Answers hung, write, read;
  call_within(queue, timers.io, 50ms, Abandoned::run, [&] {
    release.wait();
    hung_ended = true;
    return Result<Json>(Json("late"));
  }, hung.taker());
  call_within(queue, timers.io, 50ms, Abandoned::run, [&] {
    write_ran = true;
    return Result<Json>(Json(nullptr));
  }, write.taker());
  call_within(queue, timers.io, 50ms, Abandoned::skip, [&] {
    read_ran = true;
    return Result<Json>(Json("read"));
  }, read.taker());
  for (Answers* a : {&hung, &write, &read}) {
    ASSERT_EQ(a->first.get_future().wait_for(10s), std::future_status::ready);
    ASSERT_FALSE(a->given.at(0));
    EXPECT_EQ(a->given.at(0).error().text, "the keyring didn't answer");
  }
  EXPECT_FALSE(hung_ended);

  release.count_down();
  Answers after;
  // Posted last on a single thread, so its answer means the three calls before it have ended or
  // been skipped, and the flags are final.
  call_within(queue, timers.io, 10s, Abandoned::run, [] { return Result<Json>(Json("after")); }, after.taker());
  after.first.get_future().wait();
  EXPECT_TRUE(hung_ended);
  EXPECT_TRUE(write_ran) << "a write whose caller gave up still takes effect, in its place";
  EXPECT_FALSE(read_ran) << "a read whose caller gave up before it started isn't made";
  EXPECT_EQ(*after.given.at(0), Json("after"));
  for (Answers* a : {&quick, &failing, &hung, &write, &read, &after}) EXPECT_EQ(a->count(), 1u);
}

}  // namespace
}  // namespace tessaloom::session_store
