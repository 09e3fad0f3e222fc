// The level commands: thin bodies over the levels database that answer its
// records as JSON, tell every window "levels-changed" after a change, and
// log what the user did.
#pragma once

namespace tessaloom {

class AppHandle;
class CommandTable;

namespace levels {

// `level_get`, `level_list`, `level_history`, `level_save`, `level_delete`
// and `level_set_slot` on the main thread, and the level file commands
// `level_files_pick` and `level_save_file` as tasks.
void add_level_commands(CommandTable& table);

// Sends "levels-changed" (no payload) to every window; a failed send is
// logged and otherwise ignored.
void announce_levels_changed(AppHandle& app);

}  // namespace levels
}  // namespace tessaloom
