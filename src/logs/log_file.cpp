/*
 * Appends lines to the current log file and rotates it by size. LogFile::open prepares the folder
 * and file; after that write_line does the work under the mutex, calling rotate before a line that
 * would pass the limit. rotate closes the file, prunes old ones, moves the current one to a
 * stamped name and opens a fresh one. The descriptor and the byte count belong together:
 * open_current sets both, and a descriptor of -1 means that no file is open.
 */
#include "logs/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/civil_time.h"
#include "common/utf8_lossy.h"

namespace tessaloom::logs {
namespace fs = std::filesystem;
namespace {

// The file output can't log its own trouble into the file it failed to write.
void report(std::string_view what) { fmt::print(stderr, "tessaloom: {}\n", what); }

std::string system_text(int error) { return std::system_category().message(error); }

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Writes all of `line` and a line feed; answers 0 or the errno that stopped it.
int write_all(int fd, std::string_view line, std::uint64_t& written) {
  static const char feed = '\n';
  // iovec wants non-const pointers, though writev only reads through them.
  iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>(&feed), 1}};
  iovec* next = parts;
  int count = 2;
  while (count > 0) {
    const ssize_t n = ::writev(fd, next, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::uint64_t>(n);
    auto left = static_cast<std::size_t>(n);
    // Steps over what a short write has finished. For "hello" and its line feed, n = 3 completes
    // no part, so the first one shrinks to "lo"; n = 5 drops it and leaves just the line feed. The
    // >= also drops the zero-length part of an empty line.
    while (count > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --count;
    }
    if (count > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return 0;
}

struct Named {
  std::string key;
  fs::path path;
};

void delete_oldest(std::vector<Named> files, std::size_t keep) {
  std::sort(files.begin(), files.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
  // Must come before the subtraction, which is unsigned and would wrap.
  if (files.size() <= keep) return;
  const std::size_t excess = files.size() - keep;
  for (std::size_t i = 0; i < excess; ++i) {
    std::error_code ec;
    // remove answers false without an error when the file is already gone; that isn't worth a
    // report.
    if (!fs::remove(files[i].path, ec) && ec) {
      report(fmt::format("couldn't delete the old log {}: {}", path_text(files[i].path), ec.message()));
    }
  }
}

// Rotated files (stem_STAMP.log) and displaced ones (stem_STAMP.log.bak),
// regular files only: a folder named like a log is never ours to delete.
void list_logs(const fs::path& folder, std::string_view stem, std::vector<Named>* rotated,
               std::vector<Named>* displaced) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that can't be read gives empty lists, so nothing gets deleted.
  if (ec) return;
  const std::string current = std::string(stem) + ".log";
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // The length test also makes the index at stem.size() and the key's length below valid: the
    // shortest name to pass, stem + "_.log", has an empty key.
    if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 || name == current) continue;
    if (name[stem.size()] != '_') continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::size_t from = stem.size() + 1;
    if (rotated && ends_with(name, ".log")) {
      // The key of tessaloom_2025-01-05_00-00-00.log is "2025-01-05_00-00-00". Its fields have
      // fixed widths with the largest unit first, so sorting by bytes sorts by time.
      rotated->push_back({name.substr(from, name.size() - from - 4), it->path()});
    } else if (displaced && ends_with(name, ".log.bak")) {
      displaced->push_back({name, it->path()});
    }
  }
}

}  // namespace

std::vector<fs::path> rotated_log_files(const fs::path& folder, std::string_view stem) {
  std::vector<Named> rotated;
  list_logs(folder, stem, &rotated, nullptr);
  std::sort(rotated.begin(), rotated.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
  std::vector<fs::path> paths;
  for (auto& r : rotated) paths.push_back(std::move(r.path));
  return paths;
}

std::string rotated_log_name(std::string_view stem, std::chrono::system_clock::time_point time) {
  const CivilTime t = civil_time(time);
  return fmt::format("{}_{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.log", stem, t.year, t.month, t.day, t.hour, t.minute,
                     t.second);
}

void prune_rotated_logs(const fs::path& folder, std::string_view stem, std::size_t keep) {
  std::vector<Named> rotated;
  std::vector<Named> displaced;
  list_logs(folder, stem, &rotated, &displaced);
  // Each kind has its own allowance, so displaced files never push out rotated ones.
  delete_oldest(std::move(rotated), keep);
  // Displaced files come from two rotations in one second; a flood of lines
  // would otherwise leave one behind for every such second.
  delete_oldest(std::move(displaced), keep);
}

// current_ is built from options_, not from the moved-from parameter; this relies on options_
// being declared first.
LogFile::LogFile(LogFileOptions options)
    : options_(std::move(options)), current_(options_.folder / (options_.stem + ".log")) {}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<LogFile>> LogFile::open(LogFileOptions options) {
  std::error_code ec;
  fs::create_directories(options.folder, ec);
  if (ec) return tessaloom::error(fmt::format("can't create {}: {}", path_text(options.folder), ec.message()));
  std::unique_ptr<LogFile> file(new LogFile(std::move(options)));
  // open_current and rotate expect the mutex to be held. Declared after `file`, the lock is
  // released before an error return destroys the mutex.
  std::lock_guard lock(file->mutex_);
  if (auto opened = file->open_current(); !opened) return opened.error();
  if (file->size_ >= file->options_.max_bytes) {
    file->rotate();
    // rotate only reports its failures, so the missing descriptor is how a failed reopening shows.
    if (file->fd_ < 0) return tessaloom::error(fmt::format("can't open {}", path_text(file->current_)));
  }
  // Needed even without a rotation, for instance when an earlier run kept more files.
  prune_rotated_logs(file->options_.folder, file->options_.stem, file->options_.keep);
  return file;
}

Status LogFile::open_current() {
  // With O_APPEND each write lands at the file's end, and O_CLOEXEC keeps the descriptor out of
  // programs this process starts.
  const int fd = ::open(current_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return tessaloom::error(fmt::format("can't open {}: {}", path_text(current_), system_text(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return tessaloom::error(fmt::format("can't open {}: {}", path_text(current_), system_text(e)));
  }
  fd_ = fd;
  // Bytes left by an earlier run count towards the limit.
  size_ = static_cast<std::uint64_t>(st.st_size);
  return {};
}

void LogFile::rotate() {
  if (fd_ >= 0) {
    ::close(fd_);
    // If the reopening below fails, write_line and the destructor must not use the closed
    // descriptor.
    fd_ = -1;
  }
  std::error_code ec;
  if (fs::exists(current_, ec)) {
    // Makes room for the file about to be moved: with a keep of 4, three stay and it becomes the
    // fourth.
    prune_rotated_logs(options_.folder, options_.stem, options_.keep > 0 ? options_.keep - 1 : 0);
    const fs::path target = options_.folder / rotated_log_name(options_.stem, options_.clock());
    // rename would silently replace a file rotated in the same second, so that one moves aside.
    // symlink_status makes a dangling link count as present too.
    if (fs::exists(fs::symlink_status(target, ec))) {
      fs::path displaced = target;
      displaced += ".bak";
      fs::rename(target, displaced, ec);
      if (ec) report(fmt::format("couldn't move {} aside: {}", path_text(target), ec.message()));
    }
    fs::rename(current_, target, ec);
    if (ec) report(fmt::format("couldn't rotate {}: {}", path_text(current_), ec.message()));
  }
  // After a failed move this reopens the full file, so lines go on being kept
  // and the next line tries the rotation again.
  if (auto opened = open_current(); !opened) report(opened.error().text);
}

void LogFile::write_line(std::string_view line) {
  std::lock_guard lock(mutex_);
  // An earlier rotation couldn't reopen the file; each new line tries once more.
  if (fd_ < 0) {
    if (auto opened = open_current(); !opened) {
      report(opened.error().text);
      return;
    }
  }
  const std::uint64_t length = line.size() + 1;
  // With a limit of 1,000,000, a 20-byte line still fits at 999,980 but rotates at 999,990. An
  // empty file is never rotated, so a line longer than the limit is written whole instead of
  // causing rotations without end.
  if (size_ != 0 && size_ + length > options_.max_bytes) rotate();
  if (fd_ < 0) return;
  // size_ grows with each partial write, so it counts the bytes that arrived even when the line
  // fails midway.
  if (const int failure = write_all(fd_, line, size_); failure != 0) {
    report(fmt::format("couldn't write to {}: {}", path_text(current_), system_text(failure)));
  }
}

}  // namespace tessaloom::logs
