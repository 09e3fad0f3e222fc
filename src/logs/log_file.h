// The log's file output: lines appended to tessaloom.log in the log folder,
// which is moved to tessaloom_YYYY-MM-DD_HH-MM-SS.log (UTC) when the next
// line would take it past its size limit; only the newest rotated files are
// kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "logs/clock.h"

namespace tessaloom::logs {

struct LogFileOptions {
  std::filesystem::path folder;
  std::string stem = "tessaloom";
  std::uint64_t max_bytes = 1'000'000;
  std::size_t keep = 4;  // rotated files kept beside the current one
  Clock clock = system_clock();
};

class LogFile {
 public:
  // Creates the folder with its parents, opens the current file for
  // appending, rotates it when it is full already, and prunes old files.
  static Result<std::unique_ptr<LogFile>> open(LogFileOptions options);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Appends `line` and a line feed as one write. Safe from any thread. A line
  // that can't be written is reported on standard error and lost; the next
  // line tries again.
  void write_line(std::string_view line);

  const std::filesystem::path& current_path() const { return current_; }

 private:
  explicit LogFile(LogFileOptions options);
  Status open_current();
  void rotate();

  LogFileOptions options_;
  std::filesystem::path current_;
  std::mutex mutex_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The rotated files of `stem` in `folder`, oldest first: regular files named
// stem + "_" + stamp + ".log", sorted by the stamp's bytes.
std::vector<std::filesystem::path> rotated_log_files(const std::filesystem::path& folder, std::string_view stem);

// The name a file rotated at `time` takes: tessaloom_2025-03-07_14-05-09.log.
std::string rotated_log_name(std::string_view stem, std::chrono::system_clock::time_point time);

// Deletes the oldest rotated (and displaced ".bak") files until at most
// `keep` of each are left. A file that can't be deleted is passed over, so
// one stuck file never stops rotation.
void prune_rotated_logs(const std::filesystem::path& folder, std::string_view stem, std::size_t keep);

}  // namespace tessaloom::logs
