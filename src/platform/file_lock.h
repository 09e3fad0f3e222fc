// An exclusive lock on a file that other processes see: flock(2) on an open
// file of its own. The lock goes with the open file, so it ends when the value
// goes or the process ends, however it ends; the file itself stays, empty.
#pragma once

#include <filesystem>
#include <optional>

#include "common/result.h"

namespace tessaloom::platform {

class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  bool held() const { return fd_ >= 0; }
  // Keeps the lock until the process ends: the value no longer gives it back.
  void keep_until_exit();

 private:
  int fd_ = -1;
};

// Takes the lock on `path` without waiting, creating the file when it is
// missing. The file is opened for reading only: one that another tool made
// read-only locks as well. Nothing (an empty optional) when another open file of it holds
// the lock, in this process or another; a failure when the file can't be
// opened or locked, and "{path} isn't a regular file" when a pipe, a device,
// a folder or a link is in its place. The file is closed across exec, so a program started
// while the lock is held never holds it.
Result<std::optional<FileLock>> try_lock_file(const std::filesystem::path& path);

}  // namespace tessaloom::platform
