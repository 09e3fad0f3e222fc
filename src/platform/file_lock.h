// An exclusive lock that other processes see: flock(2) on an open file or
// folder of its own. The lock goes with the open file, so it ends when the
// value goes or the process ends, however it ends; the file itself stays,
// empty.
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
  // The open file the lock is on, for telling whether its path still names it.
  int fd() const { return fd_; }
  // Keeps the lock until the process ends: the value no longer gives it back.
  void keep_until_exit();

 private:
  int fd_ = -1;
};

// Takes the lock on `path` without waiting, creating the file when it is
// missing. The file is opened for writing where it can be, as NFS takes an
// flock as a POSIX lock, which needs that; one that another tool made
// read-only is opened for reading and locks as well where flock is the
// kernel's own. Nothing (an empty optional) when another open file of it
// holds the lock, in this process or another; a failure when the file can't
// be opened or locked, and "{path} isn't a regular file" when a pipe, a
// device, a folder or a link is in its place. The file is closed across exec,
// so a program started while the lock is held never holds it.
Result<std::optional<FileLock>> try_lock_file(const std::filesystem::path& path);

// Takes the lock on the folder `path` itself (a link to one is followed)
// without waiting: no file removed or written in it, or beside it, can lose
// it. Nothing when another open file of it holds the lock; a failure when it
// can't be opened or locked, as where a folder opened for reading can't take
// an exclusive flock (NFS). Closed across exec.
Result<std::optional<FileLock>> try_lock_folder(const std::filesystem::path& path);

}  // namespace tessaloom::platform
