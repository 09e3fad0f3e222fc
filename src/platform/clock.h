// Time as the waiting loops see it: a monotonic "now" and a sleep. Loops that
// poll for seconds take a Clock so tests can run them on virtual time.
#pragma once

#include <chrono>
#include <stop_token>

namespace tessaloom::platform {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual time_point now() = 0;
  // Sleeps for `length`, or less when `stop` is requested meanwhile. Answers
  // false when it was woken by the stop request.
  virtual bool sleep_for(duration length, std::stop_token stop = {}) = 0;
};

// The steady clock and real sleeps.
Clock& system_clock();

}  // namespace tessaloom::platform
