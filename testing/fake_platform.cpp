/*
 * Replaces process lookups and waiting with scripted answers and a counter of elapsed time. Code
 * under test calls find, signal_all and sleep_for, while the test reads back copies of what they
 * recorded. Each class guards its records with its own mutex, so a test can look while another
 * thread works.
 */
#include "testing/fake_platform.h"

#include <thread>

namespace tessaloom::testing {

ScriptedProcesses::ScriptedProcesses(std::deque<platform::GameRunning> script) : script_(std::move(script)) {}

Result<std::vector<platform::ProcessId>> ScriptedProcesses::find(std::string_view name) {
  std::lock_guard lock(mutex_);
  ++finds_;
  names_.emplace_back(name);
  const platform::GameRunning state = script_.empty() ? platform::GameRunning::no : script_.front();
  // The last state stays in place: a script of yes, no answers 4242 once and then an empty list
  // from there on. An empty script counts as no.
  if (script_.size() > 1) script_.pop_front();
  switch (state) {
    case platform::GameRunning::yes:
      return std::vector<platform::ProcessId>{4242};
    case platform::GameRunning::no:
      return std::vector<platform::ProcessId>{};
    case platform::GameRunning::unknown:
      break;
  }
  return error("couldn't read /proc: Permission denied");
}

void ScriptedProcesses::signal_all(std::string_view name, platform::ProcessSignal signal) {
  std::lock_guard lock(mutex_);
  names_.emplace_back(name);
  signals_.push_back(signal);
}

void ScriptedProcesses::then(std::deque<platform::GameRunning> script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

int ScriptedProcesses::finds() {
  std::lock_guard lock(mutex_);
  return finds_;
}

std::vector<platform::ProcessSignal> ScriptedProcesses::signals() {
  std::lock_guard lock(mutex_);
  return signals_;
}

std::vector<std::string> ScriptedProcesses::names() {
  std::lock_guard lock(mutex_);
  return names_;
}

FakeClock::time_point FakeClock::now() {
  std::lock_guard lock(mutex_);
  return time_point{} + elapsed_;
}

bool FakeClock::sleep_for(duration length, std::stop_token stop) {
  if (real_fraction_ > 0) {
    // With a fraction of 0.05, a sleep of one second really takes 50 ms, yet the virtual time
    // below still moves on by the full second.
    std::this_thread::sleep_for(std::chrono::duration_cast<duration>(length * real_fraction_));
  }
  int count = 0;
  {
    std::lock_guard lock(mutex_);
    elapsed_ += length;
    sleeps_.push_back(length);
    count = static_cast<int>(sleeps_.size());
  }
  // Runs without the mutex, so the hook may call this clock's methods, and before the stop check,
  // so a stop it requests makes this very sleep return false.
  if (on_sleep) on_sleep(count);
  return !stop.stop_requested();
}

std::vector<FakeClock::duration> FakeClock::sleeps() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

FakeClock::duration FakeClock::elapsed() {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

}  // namespace tessaloom::testing
