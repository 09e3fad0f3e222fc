/*
 * Takes exclusive flock locks without waiting. Both try functions open the path, put the
 * descriptor in a FileLock at once and pass that to lock_open_file, which gives it back only when
 * the lock was taken; on the other ways out its destructor closes the descriptor. An flock belongs
 * to the open file, so a second attempt in the same process competes like one from another
 * process.
 */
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

// Without waiting; a signal that comes meanwhile doesn't end the attempt.
Result<std::optional<FileLock>> lock_open_file(FileLock lock, const std::filesystem::path& path) {
  int taken;
  do {
    taken = ::flock(lock.fd(), LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken == 0) return std::optional<FileLock>(std::move(lock));
  // Another open file holds the lock, which is an ordinary answer and not an error.
  if (errno == EWOULDBLOCK) return std::optional<FileLock>();
  return error("can't lock " + path.string() + ": " + errno_text(errno));
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

// Forgets the descriptor without closing it, so it stays open, and locked, until the process ends;
// held() answers false from here on.
void FileLock::keep_until_exit() { fd_ = -1; }

Result<std::optional<FileLock>> try_lock_file(const std::filesystem::path& path) {
  // Without O_NONBLOCK, a named pipe in the lock's place would hold the open
  // until something wrote to it.
  constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | kFlags, 0600);
  // Made read-only by another tool: flock needs only an open file.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | kFlags, 0600);
  }
  // O_NOFOLLOW gives ELOOP for a link, and a folder opened for writing gives EISDIR.
  if (fd < 0 && (errno == ELOOP || errno == EISDIR)) return not_a_file(path);
  if (fd < 0) return error("can't open " + path.string() + ": " + errno_text(errno));
  FileLock lock(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return error("can't read " + path.string() + ": " + errno_text(errno));
  // Pipes and devices can open successfully. Asking the descriptor, not the path, judges the very
  // file that will be locked.
  if (!S_ISREG(st.st_mode)) return not_a_file(path);
  return lock_open_file(std::move(lock), path);
}

Result<std::optional<FileLock>> try_lock_folder(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return error("can't open " + path.string() + ": " + errno_text(errno));
  return lock_open_file(FileLock(fd), path);
}

}  // namespace tessaloom::platform
