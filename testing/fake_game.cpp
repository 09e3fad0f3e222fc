/*
 * Starts a child process from a copied program and reports whether it came up, then signals,
 * watches and reaps it. FakeGame::start installs the program, spawns it with one pipe for its
 * ready line and another for its error text, and hands back an object that owns the process and
 * the error pipe. The pid is used only until wait_exit or the destructor has reaped the child,
 * because the system may then give that number to another process. A failed start combines how the
 * child ended with what it wrote.
 */
#include "testing/fake_game.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace tessaloom::testing {
namespace fs = std::filesystem;
namespace {

enum class Readiness { ready, ended, silent };

// Waits for the child's "ready" line on `fd`: `ended` when it closed its
// end first (it is ending), `silent` when it said nothing within `limit`.
Readiness read_ready(int fd, std::chrono::milliseconds limit) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find('\n') == std::string::npos) {
    // The time left is worked out afresh each round, so interrupted polls and partial lines don't
    // extend the limit. Less than a millisecond left truncates to 0 and counts as silent.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Readiness::silent;
    pollfd wait{fd, POLLIN, 0};
    const int polled = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return Readiness::silent;
    if (polled < 0) return Readiness::ended;
    char chunk[16];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return Readiness::ended;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  // A complete first line that says something else also counts as ended, though the child may
  // still run; start then finds out with wait_exit.
  return seen.starts_with("ready") ? Readiness::ready : Readiness::ended;
}

// What the child has written on its standard error so far, up to 4 KiB,
// without its last newline.
std::string said_so_far(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string said;
  char chunk[512];
  // The descriptor is non-blocking by now: a child that still runs keeps its end open, and a plain
  // read would wait for more text instead of stopping here.
  while (said.size() < 4096) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    said.append(chunk, static_cast<std::size_t>(got));
  }
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

std::string ending_text(int status) {
  if (WIFEXITED(status)) return "it ended with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
  return "it ended";
}

}  // namespace

Result<fs::path> install_fake_game(const fs::path& folder, const std::string& file_name) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return error("couldn't create " + folder.string() + ": " + ec.message());
  const fs::path target = folder / file_name;
  // An existing copy is kept, so repeated starts in one folder share it; copy_file without options
  // would fail on a target that exists.
  if (!fs::exists(target, ec)) {
    fs::copy_file(TESSALOOM_FAKE_GAME, target, ec);
    if (ec) return error("couldn't copy the fake game: " + ec.message());
  }
  return target;
}

Result<FakeGame> FakeGame::start(const fs::path& folder, FakeGameOptions options) {
  auto program = install_fake_game(folder, options.file_name);
  if (!program) return program.error();

  // argv0 changes only the name the child is given; the file that runs is still the installed
  // copy.
  std::vector<std::string> args{options.argv0.value_or(program->string()), options.mode};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, so args must stay unchanged until the spawn;
  // envp depends on entries in the same way.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    // The inherited DISPLAY is dropped only when a replacement is given, so the child never sees
    // two. An empty string is a replacement too and yields "DISPLAY=".
    if (!options.display || !std::string_view(*entry).starts_with("DISPLAY=")) entries.emplace_back(*entry);
  }
  if (options.display) entries.push_back("DISPLAY=" + *options.display);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Its "ready" line comes on one pipe; why it couldn't start, on another.
  int ready_fds[2];
  int said_fds[2];
  // Close-on-exec keeps the original descriptors out of the child, while the copies made by dup2
  // stay open there. With the parent's writing ends closed after the spawn, the child's exit shows
  // up as end of file.
  if (::pipe2(ready_fds, O_CLOEXEC) != 0) return error(std::string("couldn't make a pipe: ") + std::strerror(errno));
  if (::pipe2(said_fds, O_CLOEXEC) != 0) {
    // The text is built before the closes, which could change errno.
    const std::string text = std::string("couldn't make a pipe: ") + std::strerror(errno);
    ::close(ready_fds[0]);
    ::close(ready_fds[1]);
    return error(text);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, said_fds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready_fds[1]);
  ::close(said_fds[1]);
  if (spawned != 0) {
    ::close(ready_fds[0]);
    ::close(said_fds[0]);
    // posix_spawn returns its error number, so errno isn't consulted here.
    return error(std::string("couldn't start the fake game: ") + std::strerror(spawned));
  }
  // Kept open for the child's life: a line it writes later finds a reader.
  FakeGame game(pid, said_fds[0]);
  constexpr std::chrono::seconds kReadyLimit{10};
  // In exit mode the program ends without a ready line, which read_ready would report as a
  // failure.
  const Readiness readiness = options.mode == "exit" ? Readiness::ready : read_ready(ready_fds[0], kReadyLimit);
  ::close(ready_fds[0]);
  // The move empties the local object, so its destructor leaves the child alone; on the failure
  // paths below that destructor kills and reaps a child that still runs.
  if (readiness == Readiness::ready) return game;
  std::string why = "the fake game didn't get ready: ";
  if (readiness == Readiness::silent) {
    why += "it said nothing within " + std::to_string(kReadyLimit.count()) + " s";
  } else if (game.wait_exit(std::chrono::seconds(5))) {
    why += ending_text(game.exit_status().value_or(0));
  } else {
    why += "it closed its output and still runs";
  }
  if (const std::string said = said_so_far(said_fds[0]); !said.empty()) why += ", saying: " + said;
  return error(why);
}

FakeGame::FakeGame(FakeGame&& other) noexcept
    : pid_(other.pid_), said_fd_(other.said_fd_), reaped_(other.reaped_), status_(other.status_) {
  // Clearing both fields leaves one owner: the moved-from object neither kills the child nor
  // closes the pipe.
  other.pid_ = -1;
  other.said_fd_ = -1;
}

FakeGame::~FakeGame() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    // SIGKILL can't be ignored, so this blocking wait ends even for a child that ignores SIGTERM.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (said_fd_ >= 0) ::close(said_fd_);
}

void FakeGame::signal(int number) {
  if (pid_ > 0 && !reaped_) ::kill(pid_, number);
}

bool FakeGame::wait_exit(std::chrono::milliseconds limit) {
  if (pid_ <= 0 || reaped_) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      status_ = status;
      return true;
    }
    // Checked after waitpid, so even a limit of 0 reaps a child that has already ended.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool FakeGame::ended() const {
  if (pid_ <= 0 || reaped_) return true;
  // waitid also returns 0 when the child still runs; si_pid then stays 0, which is why it is
  // compared with the pid.
  siginfo_t info{};
  // WNOWAIT leaves a zombie in place for the process list to see.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

}  // namespace tessaloom::testing
