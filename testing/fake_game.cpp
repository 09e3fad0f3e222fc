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
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace tessaloom::testing {
namespace fs = std::filesystem;
namespace {

// Waits for the child's "ready" line on `fd`.
bool read_ready(int fd, std::chrono::milliseconds limit) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{fd, POLLIN, 0};
    const int polled = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    char chunk[16];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return false;
    seen.append(chunk, static_cast<std::size_t>(got));
  }
  return seen.starts_with("ready");
}

}  // namespace

Result<fs::path> install_fake_game(const fs::path& folder, const std::string& file_name) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return error("couldn't create " + folder.string() + ": " + ec.message());
  const fs::path target = folder / file_name;
  if (!fs::exists(target, ec)) {
    fs::copy_file(TESSALOOM_FAKE_GAME, target, ec);
    if (ec) return error("couldn't copy the fake game: " + ec.message());
  }
  return target;
}

Result<FakeGame> FakeGame::start(const fs::path& folder, FakeGameOptions options) {
  auto program = install_fake_game(folder, options.file_name);
  if (!program) return program.error();

  std::vector<std::string> args{options.argv0.value_or(program->string()), options.mode};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    if (!options.display || !std::string_view(*entry).starts_with("DISPLAY=")) entries.emplace_back(*entry);
  }
  if (options.display) entries.push_back("DISPLAY=" + *options.display);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return error(std::string("couldn't make a pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  if (spawned != 0) {
    ::close(pipe_fds[0]);
    return error(std::string("couldn't start the fake game: ") + std::strerror(spawned));
  }
  FakeGame game(pid);
  const bool ready = options.mode == "exit" || read_ready(pipe_fds[0], std::chrono::seconds(10));
  ::close(pipe_fds[0]);
  if (!ready) return error("the fake game didn't get ready");
  return game;
}

FakeGame::FakeGame(FakeGame&& other) noexcept : pid_(other.pid_), reaped_(other.reaped_), status_(other.status_) {
  other.pid_ = -1;
}

FakeGame::~FakeGame() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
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
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool FakeGame::ended() const {
  if (pid_ <= 0 || reaped_) return true;
  siginfo_t info{};
  // WNOWAIT leaves a zombie in place for the process list to see.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

}  // namespace tessaloom::testing
