// Fakes of the platform's process list and clock, for the waiting loops and
// the watcher: scripted answers, recorded signals, and virtual time.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/game_process.h"
#include "platform/processes.h"

namespace tessaloom::testing {

// Answers `find` from a script of states, one per call; the last one repeats.
// "yes" answers one process (4242), "no" none, "unknown" a failure.
class ScriptedProcesses : public platform::Processes {
 public:
  explicit ScriptedProcesses(std::deque<platform::GameRunning> script = {platform::GameRunning::no});

  Result<std::vector<platform::ProcessId>> find(std::string_view name) override;
  void signal_all(std::string_view name, platform::ProcessSignal signal) override;

  // Replaces what the coming calls answer.
  void then(std::deque<platform::GameRunning> script);
  int finds();
  std::vector<platform::ProcessSignal> signals();
  std::vector<std::string> names();  // the names asked for, in order

 private:
  std::mutex mutex_;
  std::deque<platform::GameRunning> script_;
  int finds_ = 0;
  std::vector<platform::ProcessSignal> signals_;
  std::vector<std::string> names_;
};

// Virtual time: sleeping moves `now` on by the sleep's length at once (and,
// with a real fraction, also really sleeps that part of it, so a real child
// process gets time to react).
class FakeClock : public platform::Clock {
 public:
  explicit FakeClock(double real_fraction = 0) : real_fraction_(real_fraction) {}

  time_point now() override;
  bool sleep_for(duration length, std::stop_token stop = {}) override;

  std::vector<duration> sleeps();
  duration elapsed();
  // Called after each sleep with the number of sleeps so far.
  std::function<void(int)> on_sleep;

 private:
  std::mutex mutex_;
  double real_fraction_;
  duration elapsed_{};
  std::vector<duration> sleeps_;
};

}  // namespace tessaloom::testing
