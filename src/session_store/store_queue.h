// The credential store's own thread. The store's calls run there one after
// another, in the order they were posted, so a keyring that stops answering
// holds this one thread and the store calls behind it, never the blocking
// pool that every other task command shares.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "common/json.h"
#include "common/result.h"

namespace asio {
class io_context;
}  // namespace asio

namespace tessaloom::session_store {

// How long a command waits for its store call, and what it answers then.
// D-Bus gives up on a silent service after 25 s, so a store that merely
// answers slowly is still waited for.
inline constexpr std::chrono::milliseconds kStoreAnswerBound{30'000};
inline constexpr std::string_view kStoreSilent = "the keyring didn't answer";

class StoreQueue {
 public:
  StoreQueue();
  // Runs everything already posted, then ends the thread.
  ~StoreQueue();
  StoreQueue(const StoreQueue&) = delete;
  StoreQueue& operator=(const StoreQueue&) = delete;

  // Runs `work` on the queue's thread after everything posted before it.
  // What `work` throws is dropped; the thread goes on with the next.
  void post(std::function<void()> work);

 private:
  struct Jobs;
  std::shared_ptr<Jobs> jobs_;
  std::thread thread_;
};

// The process's queue. It is never destroyed: at exit its thread may still
// be blocked inside the keyring, and the process ends without joining it.
StoreQueue& process_store_queue();

// What becomes of a call whose caller was answered before the call started.
enum class Abandoned {
  run,   // it still takes effect: a save or a clear the caller asked for
  skip,  // it has no effect but its answer, so it isn't made: a read
};

// Runs `work` on `queue` and gives `answer` exactly one result: the work's,
// when it ends within `bound`, else "the keyring didn't answer" once `bound`
// has passed, timed on `timers`. A result that comes later is dropped; the
// queue's order still holds, so such a call can never take effect after a
// call posted behind it.
void call_within(StoreQueue& queue, asio::io_context& timers, std::chrono::milliseconds bound, Abandoned abandoned,
                 std::function<Result<Json>()> work, std::function<void(Result<Json>)> answer);

}  // namespace tessaloom::session_store
