// The game's small commands: whether it is installed and runs, its store
// page, and the folder of save backups.
#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "game/game_hold.h"
#include "game/game_seams.h"
#include "game/launch.h"
#include "game/mod.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "platform/steam_paths.h"

namespace tessaloom {
namespace {

Result<Answer> game_status(Call& call) {
  auto game = call.state<Game>("game");
  if (!game) return game.error();
  // Task bodies already run on the blocking pool; the search is made afresh
  // every time, so an uninstalled game shows at the next call.
  const bool installed = platform::find_game_folder().has_value();
  Json status = Json::object();
  status["installed"] = installed;
  status["running"] = (*game)->running.load();
  return Answer{std::move(status)};
}

Result<Answer> game_store_open(Call& call) {
  AppHandle& app = call.app();
  logs::info(kGameTarget, "opening the game's store page");
  if (auto opened = app.opener().open_url(store_page_url()); !opened) return opened.error();
  return Answer{};
}

Result<Answer> save_backups_open(Call& call) {
  AppHandle& app = call.app();
  auto data = app.data_dir();
  if (!data) return data.error();
  const std::filesystem::path folder = *data / "save-backups";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return error(ec.message());
  logs::info(kGameTarget, "opening the backups' folder");
  if (auto opened = app.opener().open_path(folder); !opened) return opened.error();
  return Answer{};
}

Result<Answer> game_launch(Call& call, const GameSeams& seams) {
  auto game = call.state<Game>("game");
  if (!game) return game.error();
  auto levels = call.state<levels::Levels>("levels");
  if (!levels) return levels.error();
  auto hold = hold_game(**game, call.app());
  if (!hold && hold.error().text == kGameBusy) return hold.error();

  logs::info(kGameTarget, "starting the game");
  // Task bodies already run on the blocking pool: the pipeline runs here,
  // since posting it to the same pool and waiting could starve the pool.
  Status launched;
  try {
    launched = hold ? launch_game(call.app(), **game, **levels, seams) : Status(hold.error());
  } catch (const std::exception& failure) {
    launched = error(failure.what());
  } catch (...) {
    launched = error("the launch ended abnormally");
  }
  if (!launched) {
    logs::error(kGameTarget, fmt::format("couldn't start the game: {}", launched.error().text));
    return launched.error();
  }
  return Answer{};
}

}  // namespace

void add_game_commands(CommandTable& table) { add_game_commands(table, GameSeams{}); }

void add_game_commands(CommandTable& table, const GameSeams& seams) {
  table.add_task("game_status", game_status);
  table.add("game_store_open", game_store_open);
  table.add("save_backups_open", save_backups_open);
  table.add_task("game_launch", [seams](Call& call) { return game_launch(call, seams); });
}

}  // namespace tessaloom
