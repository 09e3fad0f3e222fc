#include "platform/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tessaloom::platform {
namespace {

class SteadyClock final : public Clock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }

  bool sleep_for(duration length, std::stop_token stop) override {
    if (!stop.stop_possible()) {
      std::this_thread::sleep_for(length);
      return true;
    }
    // A private mutex and condition: nothing else notifies them, so only the
    // stop request or the end of the wait wakes this sleep.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, length, [] { return false; });
    return !stop.stop_requested();
  }
};

}  // namespace

Clock& system_clock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace tessaloom::platform
