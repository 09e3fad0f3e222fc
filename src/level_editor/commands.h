// The editor-window commands: which levels editors hold, how many editor
// windows are open, closing them before an update, an editor telling which
// level it holds, and opening one.
#pragma once

namespace tessaloom {

class CommandTable;

// `level_editors_open`, `level_editors_close`, `level_editor_windows` and
// `level_editor_saved` on the main thread, `open_level_editor` as a task.
void add_level_editor_commands(CommandTable& table);

}  // namespace tessaloom
