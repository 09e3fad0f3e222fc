#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace tessaloom::platform {
namespace {

Error not_a_file(const std::filesystem::path& path) { return error(path.string() + " isn't a regular file"); }

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

void FileLock::keep_until_exit() { fd_ = -1; }

Result<std::optional<FileLock>> try_lock_file(const std::filesystem::path& path) {
  // flock needs only an open file: opened for reading, a lock file that
  // another tool made read-only still locks. Without O_NONBLOCK, a named
  // pipe in the lock's place would hold the open until something wrote to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0 && (errno == ELOOP || errno == EISDIR)) return not_a_file(path);
  if (fd < 0) return error("can't open " + path.string() + ": " + errno_text(errno));
  FileLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return error("can't read " + path.string() + ": " + errno_text(errno));
  if (!S_ISREG(st.st_mode)) return not_a_file(path);
  int taken;
  do {
    taken = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) return std::optional<FileLock>(std::move(lock));
  if (errno == EWOULDBLOCK) return std::optional<FileLock>();
  return error("can't lock " + path.string() + ": " + errno_text(errno));
}

}  // namespace tessaloom::platform
