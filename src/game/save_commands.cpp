/*
 * Registers the two save commands and carries out the restore. A restore reads its arguments,
 * takes hold of the game, and then passes through close_and_restore, which finds the folders,
 * closes the game if it runs and swaps the save. Errors from that stage, thrown or returned, end
 * in one log line and one answer. The process list and the clock come from the seams, so the whole
 * path can run on scripted ones.
 */
#include "game/save_commands.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <fmt/format.h>

#include <chrono>
#include <exception>

#include "game/deploy/custom_levels.h"
#include "game/game_hold.h"
#include "game/mod.h"
#include "game/saves/backup_list.h"
#include "game/saves/restore.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "platform/files.h"
#include "platform/game_process.h"
#include "platform/steam_paths.h"

namespace tessaloom {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

// How long close_game may wait for the game to end before the restore is given up.
constexpr auto kCloseTimeout = 15s;
constexpr std::string_view kNoUserFolder = "no user folder";

// A null seam means the real system; clock_of follows the same rule.
platform::Processes& processes_of(const GameSeams& seams) {
  return seams.processes ? *seams.processes : platform::system_processes();
}

platform::Clock& clock_of(const GameSeams& seams) { return seams.clock ? *seams.clock : platform::system_clock(); }

// A backup folder that doesn't exist gives an empty array, not an error.
Result<Answer> save_backups(Call& call) {
  auto data = call.app().data_dir();
  if (!data) return data.error();
  Json rows = Json::array();
  for (const auto& backup : game::saves::list_save_backups(platform::system_files(), *data / "save-backups")) {
    rows.push_back(game::saves::save_backup_json(backup));
  }
  return Answer{std::move(rows)};
}

Result<Answer> save_restore(Call& call, const GameSeams& seams) {
  auto game = call.state<Game>("game");
  if (!game) return game.error();
  auto name = call.text("name");
  if (!name) return name.error();
  auto steps = call.channel("steps");
  if (!steps) return steps.error();
  // Taken after the arguments are read, so a malformed call never marks the game busy. The hold
  // lasts until this function returns, which covers the whole restore.
  auto hold = hold_game(**game, call.app());
  // Busy is answered at once and without a log line; other failures to take the hold go on to be
  // logged below.
  if (!hold && hold.error().text == kGameBusy) return hold.error();

  logs::info(kGameTarget, fmt::format("restoring the backup {}", *name));
  Status restored;
  // An exception becomes an ordinary error here, so it is logged and answered like the rest.
  try {
    restored = hold ? close_and_restore(call.app(), **game, *name, *steps, seams) : Status(hold.error());
  } catch (const std::exception& failure) {
    restored = error(failure.what());
  }
  if (!restored) {
    logs::error(kGameTarget, fmt::format("couldn't restore the save: {}", restored.error().text));
    return restored.error();
  }
  logs::info(kGameTarget, "restored the backup");
  return Answer{};
}

}  // namespace

Status close_and_restore(AppHandle& app, Game& game, std::string_view name, const Channel& steps,
                         const GameSeams& seams) {
  auto data = app.data_dir();
  if (!data) return data.error();
  // One search gives both the save folder and the game's package.
  const auto installation = platform::find_game_installation();
  if (!installation) return error(std::string(kNoUserFolder));
  const auto save = platform::saved_games_folder(*installation);
  if (!save) return error(std::string(kNoUserFolder));

  platform::Processes& processes = processes_of(seams);
  // An unreadable process list stops the restore, since the game might be running and using the
  // save.
  switch (platform::game_is_running(processes)) {
    case platform::GameRunning::unknown:
      return error(std::string(platform::kProcessesUnlisted));
    case platform::GameRunning::yes: {
      (void)app.channel_send(steps, Json("close"));
      // Asked through its window, as the launch asks it: under the
      // compatibility layer SIGTERM ends the game as if forced. Scripted
      // processes have no windows on the display to ask.
      const auto display = seams.processes ? std::nullopt : platform::environment_display();
      // On failure the running flag stays set and no event goes out, because the game may still be
      // there.
      if (auto closed = platform::close_game(kCloseTimeout, processes, clock_of(seams), display); !closed) {
        return closed;
      }
      game.running.store(false);
      (void)app.emit_all("game-running", Json(false));
      break;
    }
    case platform::GameRunning::no:
      break;
  }
  (void)app.channel_send(steps, Json("restore"));

  // Looks at the package as it is now; the answer describes the save about to be set aside, not
  // the backup being restored.
  const bool clean = !game::package_has_custom_levels(installation->folder);
  // The last argument lets restore_save ask again whether the game runs, which catches one started
  // after the check above.
  Status restored = game::saves::restore_save(platform::system_files(), *save, *data / "save-backups", name, clean,
                                              std::chrono::system_clock::now(),
                                              [&processes] { return platform::game_is_running(processes); });
  // The replaced save goes without holding up the answer; if the application
  // ends first, the next backup or restore removes it.
  if (restored) {
    // Captures the folder by value: the task can run after this function, and its `save`, are
    // gone.
    asio::post(app.blocking_pool(),
               [folder = *save] { game::saves::remove_discarded_save(platform::system_files(), folder); });
  }
  return restored;
}

void add_save_commands(CommandTable& table, GameSeams seams) {
  table.add_task("save_backups", save_backups);
  // The lambda copies the seams, but what they point to must outlive the table.
  table.add_task("save_restore", [seams](Call& call) { return save_restore(call, seams); });
}

}  // namespace tessaloom
