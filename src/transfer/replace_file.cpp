#include "transfer/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "common/hex.h"

namespace tessaloom::transfer {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinkHops = 40;
constexpr int kTemporaryNameTries = 8;

Error system_error(int code) { return error(std::generic_category().message(code)); }

// Closes a descriptor on every road out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the error a delayed write may surface here.
  Status close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return system_error(errno);
    return {};
  }

 private:
  int fd_;
};

// The file a chain of symbolic links ends at (which need not exist yet).
Result<fs::path> follow_links(fs::path path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code ec;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return error(ec.message());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return system_error(ELOOP);
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The plain road: truncate the target and write into it.
Status write_directly(const fs::path& target, std::string_view bytes) {
  Descriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (fd.get() < 0) return system_error(errno);
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  return fd.close();
}

std::string temporary_name(const fs::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::uint64_t n = random();
  std::string suffix;
  hex_lower(std::span(reinterpret_cast<const std::uint8_t*>(&n), sizeof n), suffix);
  return "." + target.filename().native() + "." + suffix + ".tmp";
}

// Errors that say no file can be made in the folder, while the target itself
// may still be writable.
bool folder_refuses_new_files(int code) { return code == EACCES || code == EPERM || code == ENAMETOOLONG; }

}  // namespace

Status replace_file(const fs::path& requested, std::string_view bytes) {
  auto target = follow_links(requested);
  if (!target) return target.error();

  struct stat old {};
  const bool exists = ::stat(target->c_str(), &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return system_error(EISDIR);
    if (!S_ISREG(old.st_mode)) return error("not a regular file");
    // Renaming over a file needs only the folder's permission; writing it
    // must still be refused when the file itself is read-only to the user.
    if (::access(target->c_str(), W_OK) != 0) return system_error(errno);
  } else if (errno != ENOENT) {
    return system_error(errno);
  }

  fs::path temporary;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameTries && fd < 0; ++attempt) {
    temporary = target->parent_path() / temporary_name(*target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int code = errno;
    if (folder_refuses_new_files(code)) return write_directly(*target, bytes);
    return system_error(code);
  }

  Descriptor file(fd);
  auto written = [&]() -> Status {
    if (exists && ::fchmod(file.get(), old.st_mode & 07777) != 0) return system_error(errno);
    if (auto all = write_all(file.get(), bytes); !all) return all;
    if (::fsync(file.get()) != 0) return system_error(errno);
    if (auto closed = file.close(); !closed) return closed;
    if (::rename(temporary.c_str(), target->c_str()) != 0) return system_error(errno);
    return {};
  }();
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // Makes the rename itself durable; a failure here loses nothing written.
  const fs::path folder = target->parent_path().empty() ? fs::path(".") : target->parent_path();
  if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace tessaloom::transfer
