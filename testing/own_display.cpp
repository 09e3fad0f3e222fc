#include "testing/own_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace tessaloom::testing {
namespace {

void end_and_reap(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// The display number the server writes on `fd` once it listens, up to its newline.
std::string read_number(int fd, std::chrono::milliseconds limit) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd wait{fd, POLLIN, 0};
    const int polled = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return "";
    char chunk[16];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return "";
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return seen.substr(0, seen.find('\n'));
}

// Xvfb as PATH finds it, before the fork: the child of a process with
// threads may only make plain system calls.
std::string find_xvfb() {
  const char* path = std::getenv("PATH");
  std::string_view left = path ? path : "/usr/bin:/bin";
  while (!left.empty()) {
    const auto colon = left.find(':');
    const std::string folder(left.substr(0, colon));
    left.remove_prefix(colon == std::string_view::npos ? left.size() : colon + 1);
    const std::string program = (folder.empty() ? "." : folder) + "/Xvfb";
    if (::access(program.c_str(), X_OK) == 0) return program;
  }
  return "";
}

}  // namespace

Result<OwnDisplay> OwnDisplay::start() {
  const std::string program = find_xvfb();
  if (program.empty()) return error("Xvfb isn't on PATH");
  constexpr int kNumberFd = 3;  // where the server is told to write its number
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return error(std::string("couldn't make a pipe: ") + std::strerror(errno));
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return error(std::string("couldn't start Xvfb: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Ends with the test, however the test ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    // Kept open across exec (dup2 clears close-on-exec; the same number keeps it).
    if (ends[1] == kNumberFd) {
      ::fcntl(kNumberFd, F_SETFD, 0);
    } else {
      ::dup2(ends[1], kNumberFd);
    }
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    // -noreset: else the server starts afresh whenever its last client
    // goes, and refuses connections meanwhile.
    ::execl(program.c_str(), "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  const std::string number = read_number(ends[0], std::chrono::seconds(30));
  ::close(ends[0]);
  if (number.empty()) {
    end_and_reap(pid);
    return error("Xvfb didn't start");
  }
  return OwnDisplay(pid, ":" + number);
}

OwnDisplay::OwnDisplay(OwnDisplay&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), name_(std::move(other.name_)) {}

OwnDisplay::~OwnDisplay() {
  if (pid_ > 0) end_and_reap(pid_);
}

}  // namespace tessaloom::testing
