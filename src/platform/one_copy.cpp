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

// None while no process reads the pipe: the holder is still starting.
Result<std::optional<int>> open_pipe_to_write(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENXIO || errno == ENOENT) return std::optional<int>();
    return open_failure(path, errno);
  }
  if (auto pipe = must_be_pipe(fd, path); !pipe) {
    ::close(fd);
    return pipe.error();
  }
  return std::optional<int>(fd);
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

Result<std::optional<FolderClaim>> claim_data_folder(const std::filesystem::path& folder,
                                                     std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const auto lock_path = folder / kCopyLockName;
  const auto pipe_path = folder / kCopyPipeName;
  int asking = -1;  // the pipe's writing end once the request is in it
  auto stop_asking = [&asking] {
    if (asking >= 0) ::close(asking);
    asking = -1;
  };
  while (true) {
    auto lock = try_lock_file(lock_path);
    if (!lock) {
      stop_asking();
      return lock.error();
    }
    if (*lock) {
      // Free, or freed by a holder that ended before it took the request:
      // this process is the one that runs.
      stop_asking();
      std::optional<std::string> mended;
      auto pipe = open_pipe_to_read(pipe_path, mended);
      if (!pipe) return pipe.error();
      return std::optional<FolderClaim>(FolderClaim(std::move(**lock), std::move(*pipe), std::move(mended)));
    }
    if (asking < 0) {
      auto end = open_pipe_to_write(pipe_path);
      if (!end) return end.error();
      if (*end) {
        asking = **end;
        auto sent = write_request(asking, pipe_path);
        if (!sent) {
          stop_asking();
          return sent.error();
        }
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
      return error(fmt::format("another copy of Tessaloom runs on {} and doesn't answer", folder.string()));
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

}  // namespace tessaloom::platform
