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
#include <random>

#include "update/fresh_name.h"

namespace tessaloom::update {
namespace {

constexpr const char* kQuitting = "the app is quitting";

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// With the state's lock held. The name goes before the file is closed, so
// the lock covers every moment the file has one.
void close_and_remove(UpdateDownload& state) {
  if (!state.path.empty()) unlink(state.path.c_str());
  state.path.clear();
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
}


// Whether a nameless open failed because the folder's file system makes no
// nameless files: EOPNOTSUPP where it says so, EISDIR where the kernel reads
// the flag as a plain O_DIRECTORY, EINVAL where the file system refuses it.
bool makes_no_nameless_files(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

FolderRefusal refusal_of(int code) {
  if (code == EACCES || code == EPERM) return FolderRefusal::unwritable;
  if (code == EROFS) return FolderRefusal::takes_no_files;
  return FolderRefusal::none;
}

int open_nameless(const UpdateDownload& state, const std::filesystem::path& folder) {
#ifdef TESSALOOM_TEST_SEAMS
  if (state.nameless_open_errno != 0) {
    errno = state.nameless_open_errno;
    return -1;
  }
#else
  (void)state;
#endif
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

struct NamedFile {
  int fd = -1;
  std::string path;
};

// Makes a file under a free download file's name in `folder`, locked before
// anything is written to it. A sweep may take the file in the moment between
// its making and its lock; then its name is gone once the lock is held, and
// another name is tried. Once the lock is held no sweep can take it. On
// failure `code` is the errno of the making.
Result<NamedFile> make_named(UpdateDownload& state, const std::filesystem::path& folder, int& code) {
  code = 0;
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    std::string path = (folder / fresh_name(kDownloadFilePrefix, random)).string();
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      code = errno;
      return error(errno_text("couldn't write beside the program"));
    }
#ifdef TESSALOOM_TEST_SEAMS
    if (state.before_lock) state.before_lock(path);
#else
    (void)state;
#endif
    // A sweep holds its lock only while it looks, so this waits briefly.
    int locked;
    do {
      locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      const std::string text = errno_text("couldn't lock the download");
      unlink(path.c_str());
      close(fd);
      return error(text);
    }
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) == 0 && opened.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      return NamedFile{fd, std::move(path)};
    }
    close(fd);  // swept: the name, if it is taken again, is someone else's
  }
  code = EEXIST;
  return error("couldn't write beside the program: no free name");
}

// Links the unnamed file `fd` into `folder` under a free download file's
// name, answered as a path.
Result<std::string> give_name(int fd, const std::filesystem::path& folder) {
  // Linking an unnamed file by its descriptor needs no privilege this way.
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < kFreshNameTries; ++attempt) {
    std::string path = (folder / fresh_name(kDownloadFilePrefix, random)).string();
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return path;
    if (errno != EEXIST) return error(errno_text("couldn't put the update in place"));
  }
  return error(errno_text("couldn't put the update in place"));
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
  if (unique.size() != kFreshLetters) return false;
  for (const char c : unique) {
    if (!is_fresh_letter(c)) return false;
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
  refusal_ = FolderRefusal::none;
  named_ = false;
  if (state_.ended) return error(kQuitting);
  if (state_.fd >= 0) return error("another download is under way");
  // Without a name until it is put in place, so no sweep can find it before
  // it is locked.
  const int fd = open_nameless(state_, folder);
  if (fd < 0 && makes_no_nameless_files(errno)) {
    int code = 0;
    auto named = make_named(state_, folder, code);
    if (!named) {
      refusal_ = refusal_of(code);
      return named.error();
    }
    state_.fd = named->fd;
    state_.path = std::move(named->path);
    state_.folder = folder;
    named_ = true;
    return {};
  }
  if (fd < 0) {
    refusal_ = refusal_of(errno);
    return error(errno_text("couldn't write beside the program"));
  }
  // Held until the file is in place: a sweep leaves a locked file alone.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const std::string text = errno_text("couldn't lock the download");
    close(fd);
    return error(text);
  }
  state_.fd = fd;
  state_.folder = folder;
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
  return {};
}

Status DownloadFile::put_in_place(const std::filesystem::path& target) {
  std::lock_guard lock(state_.mutex);
  if (state_.ended) return error(kQuitting);
  if (state_.fd < 0) return error("the download's file is gone");
  if (state_.path.empty()) {
    auto named = give_name(state_.fd, state_.folder);
    if (!named) return named.error();
    state_.path = std::move(*named);
  }
#ifdef TESSALOOM_TEST_SEAMS
  if (state_.before_rename) state_.before_rename(state_.path);
#endif
  if (rename(state_.path.c_str(), target.c_str()) != 0) return error(errno_text("couldn't put the update in place"));
  state_.path.clear();
  close(state_.fd);
  state_.fd = -1;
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
