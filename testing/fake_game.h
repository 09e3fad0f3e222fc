// The fake game process: our own small program (testing/fake_game/main.cpp)
// copied into a test's folder as gloamreach.exe and started as a child of
// the test, so the process list shows it under the game's name. A test only
// ever signals and reaps the children it started this way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace tessaloom::testing {

struct FakeGameOptions {
  std::string mode = "polite";  // polite, stubborn, slow, exit, window (see the program)
  std::vector<std::string> arguments{};
  std::string file_name = "gloamreach.exe";  // the program's name on disk
  std::optional<std::string> argv0{};        // argv[0]; the program's path by default
  std::optional<std::string> display{};      // its DISPLAY; this process's by default
};

// Copies the fake game program to `folder`/`file_name` (once) and answers the copy.
Result<std::filesystem::path> install_fake_game(const std::filesystem::path& folder,
                                                const std::string& file_name = "gloamreach.exe");

class FakeGame {
 public:
  // Starts it and, unless it exits at once, waits until its signal handling
  // is in place. A start that fails says how the child ended and what it
  // wrote on its standard error.
  static Result<FakeGame> start(const std::filesystem::path& folder, FakeGameOptions options = {});

  FakeGame(FakeGame&& other) noexcept;
  FakeGame& operator=(FakeGame&&) = delete;
  ~FakeGame();  // kills and reaps the child if it still runs

  pid_t pid() const { return pid_; }
  void signal(int number);  // to this child only
  // Reaps the child once it has ended; false if it still runs after `limit`.
  bool wait_exit(std::chrono::milliseconds limit);
  // Whether it has ended (a zombie counts as ended), without reaping it.
  bool ended() const;
  // How it ended, as waitpid tells it, once wait_exit has reaped it.
  std::optional<int> exit_status() const { return status_; }

 private:
  FakeGame(pid_t pid, int said_fd) : pid_(pid), said_fd_(said_fd) {}
  pid_t pid_ = -1;
  int said_fd_ = -1;  // the reading end of the child's standard error
  bool reaped_ = false;
  std::optional<int> status_{};
};

}  // namespace tessaloom::testing
