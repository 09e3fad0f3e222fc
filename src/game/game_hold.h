// Taking the game for a launch, a save restore or an update installation:
// `Game::busy` keeps out the other operations of this process, and a lock on
// a file in the app's data folder keeps out those of another copy of the app,
// so only one writer ever touches the game's files and the deployment's
// record.
#pragma once

#include <string_view>

#include "common/result.h"
#include "platform/file_lock.h"

namespace tessaloom {

class AppHandle;
struct Game;

// The lock file's name in the app's data folder.
inline constexpr std::string_view kGameLockName = "game.lock";
// The answer while another operation, here or in another copy, holds the game.
inline constexpr std::string_view kGameBusy = "game_busy";

// The game held; given back, lock first and flag then, when the value goes.
class GameHold {
 public:
  GameHold(Game& game, platform::FileLock lock) : game_(&game), lock_(std::move(lock)) {}
  GameHold(GameHold&& other) noexcept;
  GameHold& operator=(GameHold&&) = delete;
  GameHold(const GameHold&) = delete;
  GameHold& operator=(const GameHold&) = delete;
  ~GameHold();

  // Never given back in this process: an installed update ends the app, and
  // nothing may start the game in its last moments.
  void keep_until_exit();

 private:
  Game* game_;
  platform::FileLock lock_;
};

// "game_busy" when this process's flag is taken or another process holds the
// lock, a refusal the caller answers without a word; the data folder's or the
// lock file's own failure otherwise, which the caller reports as its own.
// Nothing is held after a failure, and a flag taken by someone else is left
// alone.
Result<GameHold> hold_game(Game& game, AppHandle& app);

}  // namespace tessaloom
