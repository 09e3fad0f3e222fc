#include "game/game_hold.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "game/mod.h"
#include "lib/app_handle.h"

namespace tessaloom {

GameHold::GameHold(GameHold&& other) noexcept
    : game_(std::exchange(other.game_, nullptr)), lock_(std::move(other.lock_)) {}

GameHold::~GameHold() {
  if (!game_) return;
  // The lock goes first: once the flag is down, this process may take the
  // game again at once, and it must find the lock free.
  lock_ = platform::FileLock();
  game_->busy.store(false);
}

void GameHold::keep_until_exit() {
  lock_.keep_until_exit();
  game_ = nullptr;
}

namespace {

Result<platform::FileLock> lock_game_files(AppHandle& app) {
  auto data = app.data_dir();
  if (!data) return data.error();
  std::error_code ec;
  std::filesystem::create_directories(*data, ec);
  if (ec) return error("can't create " + data->string() + ": " + ec.message());
  auto lock = platform::try_lock_file(*data / kGameLockName);
  if (!lock) return lock.error();
  if (!*lock) return error(std::string(kGameBusy));
  return std::move(**lock);
}

}  // namespace

Result<GameHold> hold_game(Game& game, AppHandle& app) {
  if (game.busy.exchange(true)) return error(std::string(kGameBusy));
  auto lock = lock_game_files(app);
  if (!lock) {
    game.busy.store(false);
    return lock.error();
  }
  return GameHold(game, std::move(*lock));
}

}  // namespace tessaloom
