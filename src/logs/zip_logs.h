// The log export's archive: every log file of the log folder in one ZIP in
// the folder the user chose, under a name that is new (nothing existing is
// ever opened or replaced). No partial archive is left behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "common/result.h"

namespace tessaloom::logs {

// Writes tessaloom-logs-{file_timestamp(now)}.zip (or -2.zip up to -100.zip)
// into `destination` with the files of `log_dir` whose names begin with
// "tessaloom" and end in ".log" (any case). Answers the archive's file name,
// or the reason it failed, after deleting what it had written.
Result<std::string> zip_logs(const std::filesystem::path& log_dir, const std::filesystem::path& destination,
                             std::chrono::system_clock::time_point now);

// Whether a listed name is exported: UTF-8, begins with "tessaloom" (case
// counts), and its extension is "log" in any case.
bool is_exported_log_name(std::string_view name);

}  // namespace tessaloom::logs
