/*
 * Looks the game up by its executable name and builds the waiting and the closing on that lookup.
 * The full forms take the process list and clock as arguments, and the short ones pass the
 * machine's own. Closing goes in a fixed order: request, timed polling, kill, then a bounded
 * number of checks.
 */
#include "platform/game_process.h"

#include <cstdlib>
#include <string>

#include "platform/steam_paths.h"
#include "platform/x11_close.h"

namespace tessaloom::platform {

GameRunning game_is_running(Processes& processes) {
  auto found = processes.find(kGameExecutable);
  if (!found) return GameRunning::unknown;
  return found->empty() ? GameRunning::no : GameRunning::yes;
}

GameRunning game_is_running() { return game_is_running(system_processes()); }

bool wait_for_game(Clock::duration timeout, Processes& processes, Clock& clock) {
  const auto deadline = clock.now() + timeout;
  for (;;) {
    // Tested before each lookup: with a 2 s timeout the lookups fall at 0, 750 and 1500 ms, and
    // the sleep ending at 2250 ms is the last.
    if (clock.now() >= deadline) return false;
    if (game_is_running(processes) == GameRunning::yes) return true;
    clock.sleep_for(kWaitPoll);
  }
}

bool wait_for_game(Clock::duration timeout) { return wait_for_game(timeout, system_processes(), system_clock()); }

Status close_game(Clock::duration timeout, Processes& processes, Clock& clock,
                  const std::optional<std::string>& display) {
  auto found = processes.find(kGameExecutable);
  if (!found) return error(std::string(kProcessesUnlisted));
  if (found->empty()) return {};
  // Reaching no window counts as not asked, so SIGTERM is sent only when no window got the
  // message.
  const bool asked = display && send_delete_window(*display, *found) > 0;
  if (!asked) processes.signal_all(kGameExecutable, ProcessSignal::terminate);
  const auto deadline = clock.now() + timeout;
  while (clock.now() < deadline) {
    if (game_is_running(processes) == GameRunning::no) return {};
    clock.sleep_for(kClosePoll);
  }
  processes.signal_all(kGameExecutable, ProcessSignal::kill);
  // Independent of the timeout: 20 gaps of 250 ms give the kill up to 5 s.
  for (int check = 0; check < kKillChecks; ++check) {
    if (game_is_running(processes) == GameRunning::no) return {};
    clock.sleep_for(kKillCheckGap);
  }
  return error(std::string(kGameDidNotClose));
}

Status close_game(Clock::duration timeout) {
  return close_game(timeout, system_processes(), system_clock(), environment_display());
}

std::optional<std::string> environment_display() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return std::nullopt;
  return std::string(display);
}

}  // namespace tessaloom::platform
