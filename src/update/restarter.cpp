/*
 * Leaves a forked process behind that execs the target once this process has ended.
 * start_restarter opens a pidfd on the caller and a pipe, forks, and returns a `go` that writes
 * one byte into the pipe. The child blocks on the pipe first and on the pidfd second, so a pipe
 * that closes without the byte ends it before it execs anything. The parent's side of this, the
 * write end and the child's pid, lives in a Waiter shared by the copies of `go`.
 */
#include "update/restarter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

extern char** environ;

namespace tessaloom::update {
namespace {

// Descriptors the waiter keeps; above the ones it sets up itself.
constexpr int kLowest = 10;

struct Waiter {
  int go_fd = -1;
  pid_t pid = -1;
  bool went = false;
  ~Waiter() {
    // The pipe must close before the wait below: the child ends only at the pipe's end, so the
    // other order would block for good.
    if (go_fd >= 0) close(go_fd);
    // Told to go, the waiter waits for this process; otherwise it ends at
    // the pipe's end and is reaped here.
    if (!went && pid > 0) waitpid(pid, nullptr, 0);
  }
};

// Between fork and exec only system calls: the parent may have other
// threads, whose locks the child would inherit held.
[[noreturn]] void wait_then_exec(int go_fd, int pidfd, const char* path, char* const* argv) {
  setsid();
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0) _exit(127);
  for (int fd = 0; fd < 3; ++fd) dup2(null_fd, fd);
  if (null_fd > 2) close(null_fd);
  // Both sources are at 10 or above, so the first dup2 can't overwrite the pidfd before it is
  // copied to 4.
  if (dup2(go_fd, 3) < 0 || dup2(pidfd, 4) < 0) _exit(127);
  // This also closes the child's own copy of the pipe's write end; with that open, the read below
  // would never see the end of the pipe.
  syscall(SYS_close_range, 5u, ~0u, 0u);
  char byte = 0;
  ssize_t n;
  do n = read(3, &byte, 1);
  while (n < 0 && errno == EINTR);
  if (n != 1 || byte != 'g') _exit(0);
  // A pidfd turns readable when its process ends, and -1 waits without a limit.
  struct pollfd p = {4, POLLIN, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
  // dup2 made these copies without close-on-exec, so the target would inherit them.
  close(3);
  close(4);
  execve(path, argv, environ);
  _exit(127);
}

}  // namespace

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < all.size()) {
    // Arguments are separated by NUL bytes, and empty ones are kept: "app\0\0x\0" gives "app", ""
    // and "x".
    auto end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

Result<Restarter> start_restarter(const std::filesystem::path& target, const std::vector<std::string>& args) {
  // Everything the child needs is made before the fork.
  std::string path = target.string();
  std::vector<std::string> strings{path};
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into `strings`, which must not grow or move from here on.
  for (auto& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int self = static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0u));
  if (self < 0) return error(std::string("couldn't watch this process: ") + std::strerror(errno));
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    close(self);
    return error(std::string("couldn't start the restarter: ") + std::strerror(errno));
  }
  int read_fd = fcntl(pipe_fds[0], F_DUPFD_CLOEXEC, kLowest);
  int pidfd = fcntl(self, F_DUPFD_CLOEXEC, kLowest);
  close(pipe_fds[0]);
  close(self);
  if (read_fd < 0 || pidfd < 0) {
    if (read_fd >= 0) close(read_fd);
    if (pidfd >= 0) close(pidfd);
    close(pipe_fds[1]);
    return error("couldn't start the restarter");
  }
  pid_t pid = fork();
  if (pid == 0) wait_then_exec(read_fd, pidfd, path.c_str(), argv.data());
  close(read_fd);
  close(pidfd);
  if (pid < 0) {
    close(pipe_fds[1]);
    return error(std::string("couldn't start the restarter: ") + std::strerror(errno));
  }
  auto waiter = std::make_shared<Waiter>();
  waiter->go_fd = pipe_fds[1];
  waiter->pid = pid;
  return Restarter{[waiter]() -> Status {
    const char go = 'g';
    if (write(waiter->go_fd, &go, 1) != 1) return error(std::string("couldn't tell the restarter to go"));
    // Without this the destructor would wait for a child that is itself waiting for this process
    // to end.
    waiter->went = true;
    close(waiter->go_fd);
    waiter->go_fd = -1;
    return {};
  }};
}

}  // namespace tessaloom::update
