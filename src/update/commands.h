// The update commands: `update_check` and `update_install`.
#pragma once

#include "update/settings.h"

namespace tessaloom {

class CommandTable;

void add_update_commands(CommandTable& table, update::UpdateSettings settings);
// Over the build's own settings.
void add_update_commands(CommandTable& table);

}  // namespace tessaloom
