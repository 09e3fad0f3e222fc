// Each subsystem registers the bodies it owns; this is the one list of them.
#pragma once

namespace tessaloom {
class CommandTable;
void register_all_commands(CommandTable& table);
}  // namespace tessaloom
