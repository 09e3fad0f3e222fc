#include "session_store/store_queue.h"

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>

namespace tessaloom::session_store {

struct StoreQueue::Jobs {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> waiting;
  bool ending = false;

  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return ending || !waiting.empty(); });
        if (waiting.empty()) return;
        job = std::move(waiting.front());
        waiting.pop_front();
      }
      try {
        job();
      } catch (...) {
        // A job answers its own caller; one that throws has nothing left
        // to tell, and the jobs behind it still run.
      }
    }
  }
};

StoreQueue::StoreQueue() : jobs_(std::make_shared<Jobs>()) {
  thread_ = std::thread([jobs = jobs_] { jobs->run(); });
  pthread_setname_np(thread_.native_handle(), "keyring");
}

StoreQueue::~StoreQueue() {
  {
    std::lock_guard lock(jobs_->mutex);
    jobs_->ending = true;
  }
  jobs_->wake.notify_one();
  thread_.join();
}

void StoreQueue::post(std::function<void()> work) {
  {
    std::lock_guard lock(jobs_->mutex);
    jobs_->waiting.push_back(std::move(work));
  }
  jobs_->wake.notify_one();
}

StoreQueue& process_store_queue() {
  static StoreQueue* queue = new StoreQueue();
  return *queue;
}

namespace {

// The one answer of a call: whichever of the work and the timer comes first
// gives it; the other finds it given.
struct Claim {
  std::atomic<bool> given{false};
  std::function<void(Result<Json>)> answer;

  void give(Result<Json> result) {
    if (given.exchange(true)) return;
    auto answer_now = std::move(answer);
    answer_now(std::move(result));
  }
};

}  // namespace

void call_within(StoreQueue& queue, asio::io_context& timers, std::chrono::milliseconds bound, Abandoned abandoned,
                 std::function<Result<Json>()> work, std::function<void(Result<Json>)> answer) {
  auto claim = std::make_shared<Claim>();
  claim->answer = std::move(answer);
  // The timer is left to run out even when the work answers first: the
  // queue's thread never touches the run time, which may be gone by the
  // time a late call ends.
  auto timer = std::make_shared<asio::steady_timer>(timers, bound);
  timer->async_wait([timer, claim](const std::error_code& ended) {
    if (!ended) claim->give(error(std::string(kStoreSilent)));
  });
  queue.post([claim, abandoned, work = std::move(work)] {
    if (abandoned == Abandoned::skip && claim->given) return;
    try {
      claim->give(work());
    } catch (const std::exception& fault) {
      claim->give(error(fault.what()));
    }
  });
}

}  // namespace tessaloom::session_store
