// Setting up the one log of the process: the file output in the log folder
// behind logs::write, with each line formatted and redacted on the thread
// that logs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "logs/clock.h"

namespace tessaloom {
class AppHandle;
}

namespace tessaloom::logs {

struct LoggingSetup {
  std::filesystem::path log_dir;
  std::optional<std::string> profile_path;  // hidden from every line
  Clock clock = system_clock();
};

// Opens tessaloom.log in `setup.log_dir` (creating the folder) and installs it
// as the output of logs::write. Fails with the file system's text, or when a
// log was started already (the earlier one stays).
Status start_logging(LoggingSetup setup);

// Uninstalls and closes the log started by start_logging (tests; the end of
// the process). Lines written afterwards go nowhere.
void stop_logging();

// The profile path that lines hide, from the value of $HOME: none when unset,
// not UTF-8, or 3 bytes or shorter (so "/" is never hidden). Trailing slashes
// are dropped, so "/home/ann/" hides "/home/ann" as well.
std::optional<std::string> profile_path_from_home(const char* home);

// Setup's first step: asks the app for its log folder, reads $HOME and starts
// logging. Never fails: a failure becomes the error line "couldn't keep the
// log in its folder: {}" (target tessaloom_lib::logs), also on standard error.
void log_plugin(AppHandle& app);

// Setup's second step: "{product} {version} started" (target tessaloom_lib).
void log_start_line(std::string_view product, std::string_view version);

}  // namespace tessaloom::logs
