#include "platform/one_copy.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>
#include <utility>

#include "common/sha256.h"
#include "platform/files.h"

namespace tessaloom::platform {
namespace {

constexpr auto kPollStep = std::chrono::milliseconds(10);
// A pipe's whole default capacity in one read; a request is one byte, but
// another program may write far more.
constexpr std::size_t kPipeBuffer = 64u << 10;
constexpr std::size_t kMaxDrain = 16 * kPipeBuffer;

Error open_failure(const std::filesystem::path& path, int err) {
  return error(fmt::format("can't open {}: {}", path.string(), errno_text(err)));
}

Status must_be_pipe(int fd, const std::filesystem::path& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return error(fmt::format("can't read {}: {}", path.string(), errno_text(errno)));
  if (!S_ISFIFO(st.st_mode)) return error(fmt::format("{} isn't a named pipe", path.string()));
  return {};
}

// Only the lock's holder calls this, so no other copy makes the pipe
// meanwhile. A sync or restore tool that can't keep a pipe leaves a plain
// file in its place, which would stop every start: the holder puts a pipe
// back and says so in `mended`. Opened for reading and writing, so the pipe
// always has a writer: with none, a reader would see its end over and over.
Result<OpenFile> open_pipe_to_read(const std::filesystem::path& path, std::optional<std::string>& mended) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (::unlink(path.c_str()) != 0) {
      return error(fmt::format("can't remove {}: {}", path.string(), errno_text(errno)));
    }
    mended = fmt::format("{} was a regular file: a named pipe took its place", path.string());
  }
  if (::mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) {
    return error(fmt::format("can't make {}: {}", path.string(), errno_text(errno)));
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return open_failure(path, errno);
  OpenFile end(fd, path);
  if (auto pipe = must_be_pipe(fd, path); !pipe) return pipe.error();
  return end;
}

bool is_pipe(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

// None while no process reads the pipe: the holder is still starting, or
// hasn't yet put back a pipe that was removed or replaced by a file.
Result<std::optional<int>> open_pipe_to_write(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENXIO || errno == ENOENT) return std::optional<int>();
    return open_failure(path, errno);
  }
  if (!is_pipe(fd)) {
    ::close(fd);
    return std::optional<int>();
  }
  return std::optional<int>(fd);
}

// A copy that runs, whichever lock it holds: only a holder reads the pipe.
bool pipe_has_reader(const std::filesystem::path& path) {
  auto end = open_pipe_to_write(path);
  if (!end || !*end) return false;
  ::close(**end);
  return true;
}

// Whether `path` still names the file `fd` has open.
bool names_open_file(const std::filesystem::path& path, int fd, bool follow_link) {
  struct stat named {};
  struct stat open {};
  const int found = follow_link ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
  return found == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

struct ClaimedLock {
  ClaimLock way;
  FileLock lock;
  std::optional<std::string> note;  // why the folder itself isn't locked
  HeldSocketName name;  // with `ClaimLock::lock_file`
};

// Made from the folder's path with its links followed, as the folder's lock
// follows them: every start on the folder meets the same name however a
// link led it there, and a folder that a restore put in the claimed one's
// place is still claimed, where a name made from the folder's device and
// inode would need the holder's next look. The path is hashed to fit the
// namespace's length.
Result<std::string> claim_socket_name(const std::filesystem::path& folder) {
  std::error_code failed;
  const auto resolved = std::filesystem::canonical(folder, failed);
  if (failed) return error(fmt::format("can't resolve {}: {}", folder.string(), failed.message()));
  return "tessaloom/data-folder/" + sha256_hex(resolved.native());
}

// The folder first, where that way is asked for: its lock can't be lost to
// what is done to the files in it. Copies on one folder find the same
// answer there, so they all meet on the same lock. Otherwise the name
// first, so a start kept out by it never touches the lock file.
Result<std::optional<ClaimedLock>> lock_claim(const std::filesystem::path& folder, ClaimLock first) {
  std::optional<std::string> note;
  const auto lock_path = folder / kCopyLockName;
  if (first == ClaimLock::folder) {
    auto on_folder = try_lock_folder(folder);
    if (on_folder && !*on_folder) return std::optional<ClaimedLock>();
    if (on_folder) return std::optional<ClaimedLock>(ClaimedLock{ClaimLock::folder, std::move(**on_folder), {}, {}});
    note = fmt::format("{}: {} holds the claim instead", on_folder.error().text, lock_path.string());
  }
  auto name = claim_socket_name(folder);
  if (!name) return name.error();
  auto held = try_hold_socket_name(*name);
  if (!held) return held.error();
  if (!*held) return std::optional<ClaimedLock>();
  auto on_file = try_lock_file(lock_path);
  if (!on_file) return on_file.error();
  if (!*on_file) return std::optional<ClaimedLock>();
  return std::optional<ClaimedLock>(
      ClaimedLock{ClaimLock::lock_file, std::move(**on_file), std::move(note), std::move(**held)});
}

std::optional<std::string> joined(std::optional<std::string> one, std::optional<std::string> two) {
  if (!one) return two;
  if (!two) return one;
  return *one + "; " + *two;
}

// Answers false when the reader went away before the byte was written. A
// write to a pipe without a reader raises SIGPIPE, which would end this
// process: it is held back for the write and taken if it came.
Result<bool> write_request(int fd, const std::filesystem::path& path) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  const char request = 'p';
  ssize_t n;
  do n = ::write(fd, &request, 1);
  while (n < 0 && errno == EINTR);
  const int err = errno;
  if (n < 0 && err == EPIPE) {
    const timespec now{};
    sigtimedwait(&pipe_signal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (n == 1 || err == EAGAIN) return true;  // a full pipe holds requests enough
  if (err == EPIPE) return false;
  return error(fmt::format("can't write to {}: {}", path.string(), errno_text(err)));
}

bool pipe_is_empty(int fd) {
  int waiting = 0;
  return ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

}  // namespace

Error folder_unusable(const std::filesystem::path& folder, std::string_view why) {
  return error(fmt::format("The data folder {} can't be used: {}. Once that is put right, start Tessaloom again.",
                           folder.string(), why));
}

Result<std::optional<FolderClaim>> claim_data_folder(const std::filesystem::path& folder,
                                                     std::chrono::milliseconds patience, ClaimLock first) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const auto pipe_path = folder / kCopyPipeName;
  int asking = -1;  // the pipe's writing end once the request is in it
  auto stop_asking = [&asking] {
    if (asking >= 0) ::close(asking);
    asking = -1;
  };
  auto unusable = [&](const Error& why) {
    stop_asking();
    return folder_unusable(folder, why.text);
  };
  while (true) {
    auto lock = lock_claim(folder, first);
    if (!lock) return unusable(lock.error());
    // Free, or freed by a holder that ended before it took the request: this
    // process is the one that runs. Past the name, a reader of the pipe is a
    // copy the name doesn't reach (an earlier version, or one in another
    // network namespace) whose lock file went before it could put it back,
    // and the locks just taken go back. The folder's own lock can't be lost
    // that way, so there a reader is nobody's claim.
    const bool claimed_elsewhere = *lock && (*lock)->way == ClaimLock::lock_file && pipe_has_reader(pipe_path);
    if (*lock && !claimed_elsewhere) {
      stop_asking();
      std::optional<std::string> mended;
      auto pipe = open_pipe_to_read(pipe_path, mended);
      if (!pipe) return unusable(pipe.error());
      return std::optional<FolderClaim>(FolderClaim(folder, (*lock)->way, std::move((*lock)->lock), std::move(*pipe),
                                                    std::move((*lock)->name),
                                                    joined(std::move((*lock)->note), std::move(mended))));
    }
    lock->reset();
    if (asking < 0) {
      auto end = open_pipe_to_write(pipe_path);
      if (!end) return unusable(end.error());
      if (*end) {
        asking = **end;
        auto sent = write_request(asking, pipe_path);
        if (!sent) return unusable(sent.error());
        if (!*sent) stop_asking();
      }
    }
    if (asking >= 0 && pipe_is_empty(asking)) {
      stop_asking();
      return std::optional<FolderClaim>();
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      // Stopped or hung: ending quietly would leave a player who clicked the
      // icon with nothing, each time. The request stays in the pipe for a
      // holder that comes back.
      stop_asking();
      return error(fmt::format(
          "Another copy of Tessaloom is running on {} but doesn't answer. Wait for it, or end it and start "
          "Tessaloom again.",
          folder.string()));
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

bool take_show_requests(const FolderClaim& claim) {
  bool asked = false;
  static thread_local char buffer[kPipeBuffer];
  // Bounded, so a program that never stops writing can't hold the caller.
  for (std::size_t taken = 0; taken < kMaxDrain;) {
    const ssize_t n = ::read(claim.pipe_fd(), buffer, sizeof buffer);
    if (n > 0) {
      asked = true;
      taken += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  return asked;
}

bool show_request_waiting(const FolderClaim& claim) { return !pipe_is_empty(claim.pipe_fd()); }

namespace {

// The folder's path follows a link, as the claim's open did; a link in the
// lock file's place isn't the lock file.
std::filesystem::path lock_path_of(const std::filesystem::path& folder, ClaimLock way) {
  return way == ClaimLock::folder ? folder : folder / kCopyLockName;
}

}  // namespace

bool claim_in_place(const FolderClaim& claim) {
  const bool on_folder = claim.way_ == ClaimLock::folder;
  return names_open_file(lock_path_of(claim.folder_, claim.way_), claim.lock_.fd(), on_folder) &&
         names_open_file(claim.folder_ / kCopyPipeName, claim.pipe_.fd(), false);
}

Result<std::string> put_claim_back(FolderClaim& claim) {
  std::optional<std::string> done;
  const bool on_folder = claim.way_ == ClaimLock::folder;
  const auto lock_path = lock_path_of(claim.folder_, claim.way_);
  if (!names_open_file(lock_path, claim.lock_.fd(), on_folder)) {
    auto lock = on_folder ? try_lock_folder(lock_path) : try_lock_file(lock_path);
    if (!lock) return lock.error();
    if (!*lock) {
      return error(fmt::format("{} was replaced, and another copy of Tessaloom holds the one in its place",
                               lock_path.string()));
    }
    claim.lock_ = std::move(**lock);
    done = fmt::format("{} was removed or replaced: this copy holds the one in its place", lock_path.string());
  }
  const auto pipe_path = claim.folder_ / kCopyPipeName;
  if (!names_open_file(pipe_path, claim.pipe_.fd(), false)) {
    std::optional<std::string> mended;
    auto pipe = open_pipe_to_read(pipe_path, mended);
    if (!pipe) return pipe.error();
    claim.pipe_ = std::move(*pipe);
    if (!mended) {
      mended =
          fmt::format("{} was removed or replaced: this copy reads the named pipe in its place", pipe_path.string());
    }
    done = joined(std::move(done), std::move(mended));
  }
  return done.value_or("");
}

}  // namespace tessaloom::platform
