/*
 * Starts node on the script with its standard output on a pipe, then waits for the first line to
 * learn the address. Only a child that has announced itself becomes a handle, which owns the
 * process and ends it in its destructor. A child that fails to announce itself is ended before the
 * error is returned.
 */
#include "testing/fake_web_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace tessaloom::testing {
namespace {

std::filesystem::path script_path() {
  if (const char* source = std::getenv("TESSALOOM_SOURCE_DIR")) {
    return std::filesystem::path(source) / "testing" / "fake-web-service.mjs";
  }
  return std::filesystem::path(__FILE__).parent_path() / "fake-web-service.mjs";
}

// Waiting after the signal reaps the child, so no zombie is left, and callers go on only once it
// has gone.
void end_child(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

Result<std::unique_ptr<FakeWebService>> FakeWebService::start(const std::vector<std::string>& args) {
  const auto script = script_path();
  if (!std::filesystem::exists(script)) return error("no fake web service at " + script.string());
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy made on its standard output
  // doesn't carry the flag and stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> words{"node", script.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which mustn't change until the spawn is done.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this end too, a child that died early would never show as end of file.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return error("node couldn't be started");
  }
  // The first line says where it listens.
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos && line.size() < 4096) {
    // Worked out anew each round, so output in small pieces shares the one limit of 15 seconds.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd p{out[0], POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char piece[256];
    const ssize_t n = read(out[0], piece, sizeof piece);
    if (n <= 0) break;
    line.append(piece, static_cast<std::size_t>(n));
  }
  close(out[0]);
  constexpr std::string_view prefix = "listening ";
  if (!line.starts_with(prefix) || line.find('\n') == std::string::npos) {
    end_child(pid);
    return error("the fake web service didn't start: " + line);
  }
  // "listening abc" has its line break at 13 and the prefix is 10 long, so 3 characters are taken;
  // what follows the break is dropped.
  std::string url = line.substr(prefix.size(), line.find('\n') - prefix.size());
  // The constructor is private, which std::make_unique couldn't reach.
  return std::unique_ptr<FakeWebService>(new FakeWebService(pid, std::move(url)));
}

FakeWebService::~FakeWebService() { end_child(pid_); }

}  // namespace tessaloom::testing
