/*
 * Turns the system's file calls into whole transfers: short reads and writes are continued,
 * interrupted calls are repeated, and other failures become an Error with the system's text. One
 * object owns the descriptor, and -1 in fd_ marks an object that holds none, as after a move or
 * close(). read_at and write_at work at absolute offsets and leave the file position alone, while
 * write_all continues from it.
 */
#include "game/package/package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

namespace tessaloom::game {

std::string system_error_text(int err) { return std::system_category().message(err); }

namespace {

// Call this straight after the failed call, before anything else can overwrite errno.
Error last_error() { return error(system_error_text(errno)); }

// pread and pwrite take a signed offset.
bool offset_fits(std::uint64_t offset) {
  return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

}  // namespace

Result<PackageFile> PackageFile::open_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  return PackageFile(fd);
}

Result<PackageFile> PackageFile::create(const std::filesystem::path& path) {
  // The descriptor is write-only, so read_at on a created file fails.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return last_error();
  return PackageFile(fd);
}

PackageFile::PackageFile(PackageFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PackageFile& PackageFile::operator=(PackageFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

PackageFile::~PackageFile() {
  // The result of this close is dropped; a caller that needs to know calls close() first.
  if (fd_ >= 0) ::close(fd_);
}

Result<std::uint64_t> PackageFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return last_error();
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::size_t> PackageFile::read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) const {
  std::size_t done = 0;
  while (done < n) {
    // Checking `offset` by itself first keeps the sum below from wrapping round to a small,
    // valid-looking value.
    if (!offset_fits(offset) || !offset_fits(offset + done)) return error(system_error_text(EINVAL));
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // Zero bytes means the end of the file, so the caller gets a short count and not an error.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

// On failure, bytes written by earlier turns stay in the file.
Status PackageFile::write_all(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(fd_, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return {};
}

Status PackageFile::write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    if (!offset_fits(offset)) return error(system_error_text(EINVAL));
    const ssize_t put = ::pwrite(fd_, data, n, static_cast<off_t>(offset));
    if (put < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    data += put;
    offset += static_cast<std::uint64_t>(put);
    n -= static_cast<std::size_t>(put);
  }
  return {};
}

Status PackageFile::sync() {
  if (::fsync(fd_) != 0) return last_error();
  return {};
}

Status PackageFile::close() {
  const int fd = fd_;
  // Cleared first, so the destructor can't close a number the system may have reused, and a second
  // close() succeeds.
  fd_ = -1;
  // The descriptor is gone after close whatever it answers, so no retry.
  if (fd >= 0 && ::close(fd) != 0) return last_error();
  return {};
}

}  // namespace tessaloom::game
