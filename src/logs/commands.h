// The log commands of the page: `log_page` writes a page's line into the log,
// `logs_save` exports the log files as a ZIP into a folder the user picks.
#pragma once

namespace tessaloom {
class CommandTable;
}

namespace tessaloom::logs {

void add_log_commands(CommandTable& table);

}  // namespace tessaloom::logs
