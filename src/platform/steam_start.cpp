/*
 * Starts Steam detached through two forks and learns over a pipe whether the exec worked. The
 * grandchild becomes Steam, the child between them exits and is reaped here, and either of them
 * writes its errno into the pipe if its step fails. The parent then reads the pipe: end of file
 * means Steam was started, a whole int is the reason it wasn't.
 */
#include "platform/steam_start.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace tessaloom::platform {
namespace {

// An empty entry means the current folder: "/a::/b" tries /a, then ".", then /b. The "<=" lets a
// trailing colon, or an empty list, count as one such entry.
std::optional<std::string> find_on_path(std::string_view search_path, std::string_view name) {
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    std::string folder(search_path.substr(start, end - start));
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

Error system_error(std::string_view what, int code) {
  return error(fmt::format("couldn't run steam: {}: {}", what, std::strerror(code)));
}

}  // namespace

Status start_steam(std::string_view url, std::string_view search_path) {
  const auto program = find_on_path(search_path, "steam");
  if (!program) return error("couldn't run steam: it isn't on PATH");
  // Everything the children need is made here: between fork and exec only
  // async-signal-safe calls are allowed.
  const std::string argument(url);
  // execve takes pointers to non-const char but doesn't write through them. `argument` has to
  // outlive this array.
  std::vector<char*> argv = {const_cast<char*>("steam"), const_cast<char*>(argument.c_str()), nullptr};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return system_error("pipe", errno);
  const pid_t child = ::fork();
  if (child < 0) {
    // Saved first, because close may overwrite errno.
    const int code = errno;
    ::close(report[0]);
    ::close(report[1]);
    return system_error("fork", code);
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int code = errno;
      (void)!::write(report[1], &code, sizeof code);
      ::_exit(1);
    }
    if (grandchild == 0) {
      const int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, STDIN_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        // If a standard stream was closed in the caller, open may return 0, 1 or 2, and closing
        // that would undo the redirection. Standard error stays the caller's.
        if (devnull > STDERR_FILENO) ::close(devnull);
      }
      ::execve(program->c_str(), argv.data(), environ);
      // Reached only when execve failed.
      const int code = errno;
      (void)!::write(report[1], &code, sizeof code);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(report[1]);
  // The parent's own write end must be closed by now; while it stayed open, the read below would
  // never see the end of the pipe.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The write end closes on a successful exec (close-on-exec) and when the
  // children end, so the read ends with nothing or with exec's errno.
  int code = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof code)) return system_error(*program, code);
  return {};
}

Status start_steam(std::string_view url) {
  const char* path = std::getenv("PATH");
  return start_steam(url, path ? path : "/usr/local/bin:/usr/bin:/bin");
}

}  // namespace tessaloom::platform
