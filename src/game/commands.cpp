// The game's small commands: whether it is installed and runs, its store
// page, and the folder of save backups.
#include <filesystem>
#include <system_error>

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

}  // namespace

void add_game_commands(CommandTable& table) {
  table.add_task("game_status", game_status);
  table.add("game_store_open", game_store_open);
  table.add("save_backups_open", save_backups_open);
}

}  // namespace tessaloom
