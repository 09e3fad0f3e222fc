/*
 * Carries out the file operations with direct Linux system calls, and with the standard library
 * where whole trees are created or removed. A failed call comes back as a Result or Status holding
 * the system's text, with errno read before any cleanup can change it. Opened descriptors go to an
 * OpenFile, or to a DIR stream while listing, which then closes them. The one shared SystemFiles
 * object has no fields, so state between calls lives only in the open files' own offsets.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace tessaloom::platform {
namespace fs = std::filesystem;
namespace {

Error errno_error(int err) { return error(errno_text(err)); }
// Reads errno as it stands, so it must come straight after the failed call. Returning it while an
// OpenFile is in scope is fine: the result is built before the destructor closes the descriptor.
Error last_error() { return errno_error(errno); }

// A link is recognised only when the mode comes from lstat or from fstatat with
// AT_SYMLINK_NOFOLLOW; a plain stat would give the target's type.
EntryKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::file;
  if (S_ISDIR(mode)) return EntryKind::folder;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// Only regular files are opened; O_NONBLOCK keeps a pipe or a device that
// took a file's place from blocking the open, and O_NOFOLLOW refuses a link.
int open_flags(OpenMode mode) {
  // O_CLOEXEC keeps the descriptor out of programs started while the file is open.
  const int common = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  switch (mode) {
    case OpenMode::read:
      return O_RDONLY | common;
    case OpenMode::create_new:
      // O_EXCL makes the check for an existing name and the creation one step, so two creators
      // can't both succeed.
      return O_WRONLY | O_CREAT | O_EXCL | common;
    case OpenMode::replace:
      return O_WRONLY | O_CREAT | common;  // emptied once it is known to be a file
    case OpenMode::change:
      return O_WRONLY | common;  // never truncated: it is only tested
  }
  // Reached only by a value that is none of the enumerators; it gets the mode that changes
  // nothing.
  return O_RDONLY | common;
}

class SystemFiles final : public Files {
 public:
  Result<EntryKind> kind(const fs::path& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return last_error();
    return kind_of_mode(info.st_mode);
  }

  Result<std::vector<FolderEntry>> list(const fs::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    // On success the stream owns fd and closedir closes it; only a failure here leaves fd to be
    // closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
      const int err = errno;
      ::close(fd);
      return errno_error(err);
    }
    std::vector<FolderEntry> entries;
    for (;;) {
      // readdir returns null both at the end and on failure, and errno alone tells them apart. It
      // is cleared on every round because fstatat below may have set it.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (!entry) break;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      FolderEntry item{fs::path(std::string(name)), EntryKind::other, {}};
      struct stat info {};
      // Looked up relative to the open folder, so renaming the folder meanwhile doesn't matter. An
      // entry that fails here is still listed, with its reason, and the rest go on.
      if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        item.kind = kind_of_mode(info.st_mode);
      } else {
        item.kind = EntryKind::unreadable;
        item.failure = errno_text(errno);
      }
      entries.push_back(std::move(item));
    }
    // Taken before closedir, which may change errno.
    const int err = errno;
    ::closedir(dir);
    if (err != 0) return errno_error(err);
    return entries;
  }

  Result<OpenFile> open(const fs::path& path, OpenMode mode) override {
    // The 0644 counts only when the call creates the file, and the umask can narrow it.
    const int fd = ::open(path.c_str(), open_flags(mode), 0644);
    if (fd < 0) return last_error();
    OpenFile file(fd, path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return last_error();
    // Checked on the descriptor, not the path, so the answer is about the very file that was
    // opened. A folder opened for reading gets this far and fails as EISDIR.
    if (!S_ISREG(info.st_mode)) return errno_error(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    // O_NONBLOCK was needed only for the open itself, so later reads and writes run without it.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
    // Emptied last, so a failed check above leaves the existing contents alone.
    if (mode == OpenMode::replace && ::ftruncate(fd, 0) != 0) return last_error();
    return file;
  }

  Result<std::uint64_t> size(const OpenFile& file) override {
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return last_error();
    return static_cast<std::uint64_t>(info.st_size);
  }

  Result<std::size_t> read(OpenFile& file, std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::read(file.fd(), into.data(), into.size());
      // A short read is passed on as it is; callers loop until 0. An empty span also gives 0,
      // which looks like the end.
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) return last_error();
    }
  }

  Status write(OpenFile& file, std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(file.fd(), bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return last_error();
      }
      // The kernel may take fewer bytes than offered: if 4 of 10 are written, the next round
      // offers the other 6.
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
  }

  Status copy(OpenFile& from, OpenFile& to) override {
    // The kernel copies (and may share extents) where it can; across file
    // systems that refuse it, plain reads and writes do.
    for (;;) {
      // Null offsets make the call use and advance both files' own positions, so the fallback
      // below carries on where this stopped. A file of 2.5 GiB takes rounds of at most 1 GiB until
      // one returns 0.
      const ssize_t n = ::copy_file_range(from.fd(), nullptr, to.fd(), nullptr, std::size_t{1} << 30, 0);
      if (n == 0) return {};
      if (n > 0) continue;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
      return last_error();
    }
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    for (;;) {
      auto n = read(from, buffer);
      if (!n) return n.error();
      if (*n == 0) return {};
      if (auto written = write(to, std::span(buffer.data(), *n)); !written) return written;
    }
  }

  Status flush(const OpenFile& file) override {
    if (::fsync(file.fd()) != 0) return last_error();
    return {};
  }

  Status create_folder(const fs::path& path) override {
    if (::mkdir(path.c_str(), 0755) != 0) return last_error();
    return {};
  }

  Status create_folders(const fs::path& path) override {
    std::error_code ec;
    // An existing folder makes this return false without an error, so only ec decides.
    fs::create_directories(path, ec);
    if (ec) return error(ec.message());
    return {};
  }

  Status rename(const fs::path& from, const fs::path& to) override {
    // An existing file at the target is replaced in one step; a target on another file system
    // fails.
    if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
    return {};
  }

  Status remove(const fs::path& path) override {
    if (::remove(path.c_str()) != 0) return last_error();
    return {};
  }

  Status remove_all(const fs::path& path) override {
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return error(ec.message());
    return {};
  }

  Status flush_folder(const fs::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return last_error();
    const OpenFile held(fd, folder);
    // Syncing a file doesn't promise that its name is on the disk; after a create or rename, the
    // folder holding the name needs this too.
    if (::fsync(fd) != 0) return last_error();
    return {};
  }

  Status flush_file_system(const fs::path& path) override {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return last_error();
    const OpenFile held(fd, path);
    if (::syncfs(fd) != 0) return last_error();
    return {};
  }

  Result<FileStatus> status(const fs::path& path) override {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return last_error();
    return FileStatus{static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
  }

  Status can_delete(const fs::path& path) override {
    // Deleting changes the folder, not the file, so the parent is tested and the file itself is
    // never looked at. A bare name such as "save" has no parent path and uses the current folder.
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (::access(parent.c_str(), W_OK | X_OK) != 0) return last_error();
    return {};
  }

  Result<fs::path> read_link(const fs::path& path) override {
    std::string target(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) return last_error();
      // readlink cuts a long target without saying so, so a full buffer proves nothing. A target
      // of exactly 256 bytes fills the first buffer, and is accepted on the second round with 512.
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        return fs::path(std::move(target));
      }
      target.resize(target.size() * 2);  // it may not have fitted
    }
  }
};

}  // namespace

// The source is left with -1, so just one of the two values closes the descriptor.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  // Without this test, moving a value onto itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

Files& system_files() {
  static SystemFiles files;
  return files;
}

std::string errno_text(int err) { return std::system_category().message(err); }

}  // namespace tessaloom::platform
