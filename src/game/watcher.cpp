/*
 * Polls the process list until a stop is requested and keeps the shared running flag in step with
 * the answers. A change of the flag is logged and emitted as an event. The starter at the end runs
 * the same loop on a detached thread.
 */
#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "game/mod.h"
#include "lib/app_handle.h"
#include "logs/log.h"
#include "platform/clock.h"
#include "platform/game_process.h"
#include "platform/processes.h"

namespace tessaloom {

void watch_game_running(AppHandle& app, WatcherSeams seams, std::stop_token stop) {
  using namespace std::chrono_literals;
  platform::Processes& processes = seams.processes ? *seams.processes : platform::system_processes();
  platform::Clock& clock = seams.clock ? *seams.clock : platform::system_clock();
  const std::shared_ptr<Game> game = app.states().get<Game>();
  if (!game) {
    logs::error(kGameTarget, "couldn't watch the game: its state isn't managed");
    return;
  }
  bool unlisted = false;
  while (!stop.stop_requested()) {
    const platform::GameRunning answer = platform::game_is_running(processes);
    // Said once when the list goes missing, not every two seconds.
    if (answer == platform::GameRunning::unknown && !unlisted) {
      logs::warn(kGameTarget, "couldn't list the processes; the game counts as not running");
    }
    // A yes or no answer clears this, so a list that goes missing again later is warned about
    // again.
    unlisted = answer == platform::GameRunning::unknown;

    const bool running = answer == platform::GameRunning::yes;
    // One atomic step stores the new answer and returns the old one, so a change another writer
    // has already stored isn't announced twice.
    if (game->running.exchange(running) != running) {
      logs::info(kGameTarget, running ? "the game is running" : "the game stopped");
      if (auto sent = app.emit_all("game-running", Json(running)); !sent) {
        logs::error(kGameTarget, fmt::format("couldn't announce whether the game runs: {}", sent.error().text));
      }
    }
    clock.sleep_for(2s, stop);
  }
}

Status start_game_watcher(AppHandle& app) {
  try {
    // The detached thread keeps a reference to the app and is never joined, so the app must
    // outlive it.
    std::thread([&app] { watch_game_running(app); }).detach();
  } catch (const std::system_error&) {
    return error("failed to spawn thread");
  }
  return {};
}

}  // namespace tessaloom
