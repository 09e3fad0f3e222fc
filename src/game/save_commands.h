// The save's commands: `save_backups` lists the backups for the page, and
// `save_restore` closes a running game and puts a backup back, telling the
// page on its `steps` channel when it closes the game and when it restores.
#pragma once

#include <string_view>

#include "common/result.h"
#include "game/game_seams.h"
#include "lib/app_handle.h"

namespace tessaloom {

class CommandTable;
struct Game;

// Closes the game when it runs (announcing "game-running" false once it has),
// then restores the backup `name` into the game's save folder, the safety
// backup marked clean when the game's package holds none of our levels; the
// replaced save is then removed on the blocking pool, after the answer.
// Blocking: runs on the blocking pool.
Status close_and_restore(AppHandle& app, Game& game, std::string_view name, const Channel& steps,
                         const GameSeams& seams);

// The restore shares the launch's seams (src/game/game_seams.h).
void add_save_commands(CommandTable& table, GameSeams seams = {});

}  // namespace tessaloom
