// The game as the rest of the back end shares it: the managed `Game` flags,
// the watcher that keeps `running` in step with the system, and the game's
// commands.
#pragma once

#include <atomic>
#include <stop_token>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom {

class AppHandle;
class CommandTable;

namespace platform {
class Clock;
class Processes;
}  // namespace platform

struct GameSeams;

inline constexpr std::string_view kGameTarget = "tessaloom_lib::game";

// One instance for the life of the process, managed before any window opens.
// `running`: the game's process is known to exist (the watcher, the launch and
// the restore write it). `busy`: a launch, a save restore or an update
// installation holds the game in this process; take it only through
// hold_game (src/game/game_hold.h), which also keeps other copies of the app
// out.
struct Game {
  std::atomic<bool> running{false};
  std::atomic<bool> busy{false};
};

// The store's page of the game, on the build's store host.
std::string store_page_url();
// The Steam address that starts the game; the shell's opener hands it to Steam.
std::string steam_start_url();

// What the watcher checks with and sleeps on; null means the machine's own.
struct WatcherSeams {
  platform::Processes* processes = nullptr;
  platform::Clock* clock = nullptr;
};

// The watcher's body: every 2 s swaps whether the game runs into
// `Game::running`, and on a change logs it and sends "game-running" to every
// window. A process list that can't be read counts as not running. Runs until
// `stop` is requested, which the application never does.
void watch_game_running(AppHandle& app, WatcherSeams seams = {}, std::stop_token stop = {});

// Starts the watcher on a thread of its own and lets it go. Fails with
// "failed to spawn thread" when the system refuses the thread; the caller
// then ends start-up.
Status start_game_watcher(AppHandle& app);

// `game_status`, `game_store_open`, `save_backups_open`, `game_launch`.
// The launch runs with `seams` (src/game/game_seams.h).
void add_game_commands(CommandTable& table);
void add_game_commands(CommandTable& table, const GameSeams& seams);

}  // namespace tessaloom
