#include "update/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessaloom::update {
namespace {

// mkostemp's template: the six characters it replaces.
constexpr std::string_view kUnique = "XXXXXX";
constexpr const char* kQuitting = "the app is quitting";

std::string errno_text(std::string_view what) { return fmt::format("{}: {}", what, std::strerror(errno)); }

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// With the state's lock held.
void close_and_remove(UpdateDownload& state) {
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
  if (!state.path.empty()) unlink(state.path.c_str());
  state.path.clear();
}

// Whether the entry `name` of the folder is a regular file of this user
// that no one holds locked, and still the very file `fd` has open.
bool is_leftover(int folder, const char* name, int fd, const struct stat& seen) {
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;  // a download is writing it
  struct stat now {};
  if (fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return now.st_dev == opened.st_dev && now.st_ino == opened.st_ino;
}

}  // namespace

bool is_download_file_name(std::string_view name) {
  if (!name.starts_with(kDownloadFilePrefix)) return false;
  const std::string_view unique = name.substr(kDownloadFilePrefix.size());
  if (unique.size() != kUnique.size()) return false;
  for (const char c : unique) {
    if (!is_letter_or_digit(c)) return false;
  }
  return true;
}

void end_update_download(UpdateDownload& state) {
  std::lock_guard lock(state.mutex);
  state.ended = true;
  close_and_remove(state);
}

DownloadFile::~DownloadFile() {
  std::lock_guard lock(state_.mutex);
  close_and_remove(state_);
}

Status DownloadFile::open(const std::filesystem::path& folder) {
  std::lock_guard lock(state_.mutex);
  if (state_.ended) return error(kQuitting);
  if (state_.fd >= 0 || !state_.path.empty()) return error("another download is under way");
  std::string path = (folder / (std::string(kDownloadFilePrefix) + std::string(kUnique))).string();
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return error(errno_text("couldn't write beside the program"));
  // Held until the file is closed: a sweep leaves a locked file alone.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::string text = errno_text("couldn't lock the download");
    close(fd);
    unlink(path.c_str());
    return error(text);
  }
  state_.fd = fd;
  state_.path = std::move(path);
  return {};
}

Status DownloadFile::write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(state_.mutex);
  if (state_.ended) return error(kQuitting);
  if (state_.fd < 0 || !write_all(state_.fd, bytes)) return error(errno_text("couldn't write the download"));
  return {};
}

Status DownloadFile::finish(mode_t mode) {
  std::lock_guard lock(state_.mutex);
  if (state_.ended) return error(kQuitting);
  if (state_.fd < 0) return error("the download's file is closed");
  if (fsync(state_.fd) != 0) return error(errno_text("couldn't flush the download"));
  if (fchmod(state_.fd, mode) != 0) return error(errno_text("couldn't set the download's mode"));
  close(state_.fd);
  state_.fd = -1;
  return {};
}

Status DownloadFile::put_in_place(const std::filesystem::path& target) {
  std::lock_guard lock(state_.mutex);
  if (state_.ended) return error(kQuitting);
  if (state_.path.empty()) return error("the download's file is gone");
  if (rename(state_.path.c_str(), target.c_str()) != 0) return error(errno_text("couldn't put the update in place"));
  state_.path.clear();
  return {};
}

std::vector<std::string> remove_download_leftovers(const std::filesystem::path& folder) {
  std::vector<std::string> removed;
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return removed;
  DIR* dir = fdopendir(dir_fd);
  if (!dir) {
    close(dir_fd);
    return removed;
  }
  // Names first: the folder changes while it is read.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    if (is_download_file_name(entry->d_name)) names.emplace_back(entry->d_name);
  }
  for (const auto& name : names) {
    struct stat seen {};
    if (fstatat(dir_fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(seen.st_mode) || seen.st_uid != geteuid()) continue;
    const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    if (is_leftover(dir_fd, name.c_str(), fd, seen) && unlinkat(dir_fd, name.c_str(), 0) == 0) {
      removed.push_back(name);
    }
    close(fd);
  }
  closedir(dir);
  return removed;
}

}  // namespace tessaloom::update
