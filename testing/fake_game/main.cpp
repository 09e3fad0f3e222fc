// A stand-in for the game's process, installed by tests under the name
// gloamreach.exe. Usage: gloamreach.exe <mode> [milliseconds]
//   polite    closes on SIGTERM
//   stubborn  ignores SIGTERM (only SIGKILL ends it)
//   slow MS   on SIGTERM, closes MS milliseconds later
//   exit      ends at once
// It writes "ready\n" to its standard output once its signal handling is in
// place, dies with its parent, and never outlives 60 seconds, so a failed test
// leaves nothing behind.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

volatile sig_atomic_t asked_to_close = 0;

void note_close(int) { asked_to_close = 1; }

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const char* mode = argc > 1 ? argv[1] : "polite";
  if (std::strcmp(mode, "exit") == 0) return 0;

  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  long linger_ms = 0;
  if (std::strcmp(mode, "stubborn") == 0) {
    ::signal(SIGTERM, SIG_IGN);
  } else if (std::strcmp(mode, "slow") == 0) {
    linger_ms = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    struct sigaction action {};
    action.sa_handler = note_close;
    ::sigaction(SIGTERM, &action, nullptr);
  } else if (std::strcmp(mode, "polite") != 0) {
    return 2;
  }
  if (::write(STDOUT_FILENO, "ready\n", 6) != 6) return 3;

  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < give_up) {
    if (asked_to_close) {
      std::this_thread::sleep_for(std::chrono::milliseconds(linger_ms));
      return 0;
    }
    std::this_thread::sleep_for(5ms);
  }
  return 0;
}
