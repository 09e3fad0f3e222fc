/*
 * Fills a command table by letting each subsystem add its bodies in turn.
 */
#include "lib/command_registry.h"

#include "game/mod.h"
#include "game/save_commands.h"
#include "level_editor/commands.h"
#include "levels/commands.h"
#include "lib/command_table.h"
#include "logs/commands.h"
#include "screenshot/commands.h"
#include "session_store/session_commands.h"
#include "update/commands.h"

namespace tessaloom {

// One line per subsystem that owns command bodies.
void register_all_commands(CommandTable& table) {
  // The table's add methods assign by name, so if two of these calls used the same name, the later
  // one would silently replace the earlier body.
  add_shell_commands(table);
  add_game_commands(table);
  add_save_commands(table);
  logs::add_log_commands(table);
  add_session_commands(table);
  levels::add_level_commands(table);
  add_level_editor_commands(table);
  screenshot::add_screenshot_commands(table);
  add_update_commands(table);
}

}  // namespace tessaloom
