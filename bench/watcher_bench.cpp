// One pass of the game watcher over this machine's /proc: the scan that runs
// every 2 seconds for the whole session. The reference is pgrep answering the
// same question as a child process, which is what a watcher built on a
// process-listing tool would pay each time.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cctype>

#include "game/mod.h"
#include "platform/game_process.h"
#include "platform/processes.h"

extern char** environ;

namespace {

using namespace tessaloom;

int process_count() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(dir)) count += std::isdigit(static_cast<unsigned char>(entry->d_name[0])) != 0;
    ::closedir(dir);
  }
  return count;
}

void BM_WatcherPass(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    const bool running = platform::game_is_running(platform::system_processes()) == platform::GameRunning::yes;
    benchmark::DoNotOptimize(game.running.exchange(running));
  }
  state.counters["processes"] = process_count();
}
BENCHMARK(BM_WatcherPass)->Unit(benchmark::kMicrosecond);

void BM_PgrepReference(benchmark::State& state) {
  char program[] = "/usr/bin/pgrep";
  char ignore_case[] = "-i";
  char exact[] = "-x";
  char name[] = "gloamreach.exe";
  char* argv[] = {program, ignore_case, exact, name, nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 0, 0);
  for (auto _ : state) {
    pid_t pid = -1;
    if (::posix_spawn(&pid, program, &quiet, nullptr, argv, environ) != 0) {
      state.SkipWithError("pgrep couldn't be started");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&quiet);
}
// A child process's time isn't this process's CPU time, so compare wall time.
BENCHMARK(BM_PgrepReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
