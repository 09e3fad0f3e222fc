// Copying a whole 1 GiB level package with write_package, which streams every
// entry through its buffer and flushes the result to the disk, against the
// plain `cp` of the same file followed by `sync` of the copy; and reading the
// package's table of contents. Prints the ratio of the medians at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/package/package_index.h"
#include "game/package/package_writer.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"

// Makes one synthetic package in a scratch folder, then times rewriting it entry by entry, copying
// it with external commands, and reading its index. Both copies go to the same path and are
// deleted with the clock paused, so each pass starts without a target. main makes the source
// before any benchmark runs and afterwards divides the two copy times kept by the reporter.
// environ is declared here because POSIX leaves that to the program; it hands this process's
// environment to the commands.
extern char** environ;

namespace {

using namespace tessaloom;

// 1,048,576 bytes, times 1024 entries is 1,073,741,824.
constexpr std::size_t kEntrySize = 1 << 20;
constexpr std::size_t kEntries = 1024;  // 1 GiB of entry data

// folder has to stay the first member: members are initialized in order of declaration, and both
// paths are built from it.
struct Synthetic {
  testing::ScratchFolder folder{"tessaloom-bench"};
  std::filesystem::path source = folder / "levels.package";
  std::filesystem::path copy = folder / "copy.package";
};

Synthetic& synthetic() {
  static Synthetic s;
  return s;
}

void make_synthetic_package() {
  const auto status = testing::make_synthetic_package(synthetic().source, kEntries, kEntrySize);
  if (!status) {
    std::fprintf(stderr, "couldn't make the synthetic package: %s\n", status.error().text.c_str());
    // Without the source there is nothing to measure, so the whole run ends here.
    std::exit(1);
  }
}

// Runs a command found through PATH, without a shell, so spaces in a path need no quoting. The
// pointers borrow from args, and the list must end in a null pointer. Gives the exit code, or -1
// if the command couldn't start or was ended by a signal, so any value but 0 is a failure.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_write_package(benchmark::State& state) {
  auto index = game::read_package_index(synthetic().source);
  if (!index) {
    state.SkipWithError(index.error().text.c_str());
    return;
  }
  std::vector<game::PackageItem> items;
  // Every item keeps its entry's name and place and takes its data from the source package.
  for (const auto& entry : index->entries) items.push_back({entry.name, game::PackageSource::from_package(*index)});
  for (auto _ : state) {
    const auto status = game::write_package(synthetic().copy, index->header, items, nullptr);
    if (!status) state.SkipWithError(status.error().text.c_str());
    // Deleting a file of 1 GiB takes time of its own, which must not count as writing.
    state.PauseTiming();
    std::filesystem::remove(synthetic().copy);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(synthetic().source)));
}

void BM_cp_then_sync(benchmark::State& state) {
  const std::string source = synthetic().source.string();
  const std::string copy = synthetic().copy.string();
  for (auto _ : state) {
    // sync runs only if cp succeeded. cp may return while data is still in the page cache, so
    // without sync the comparison would favour it.
    if (run({"cp", "--", source, copy}) != 0 || run({"sync", "--", copy}) != 0) state.SkipWithError("cp or sync failed");
    state.PauseTiming();
    std::filesystem::remove(synthetic().copy);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(synthetic().source)));
}

void BM_read_package_index(benchmark::State& state) {
  for (auto _ : state) {
    auto index = game::read_package_index(synthetic().source);
    if (!index) state.SkipWithError(index.error().text.c_str());
    benchmark::DoNotOptimize(index);
  }
}

// Wall-clock time, because the work waits on the disk and on child processes, which this process's
// CPU time misses. One pass per repetition keeps a run with such large files short.
BENCHMARK(BM_write_package)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_cp_then_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_read_package_index)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's median (or its only run) to print the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // With five repetitions the single runs are passed over and only the median aggregate is
      // stored; without repetitions the one run counts.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      // function_name leaves out suffixes such as the iteration count, so main can search for the
      // bare name.
      if (single || run.aggregate_name == "median") times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize takes out the flags it knows; anything left over ends the program before the large
  // file is made.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  make_synthetic_package();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto write = reporter.times.find("BM_write_package");
  const auto cp = reporter.times.find("BM_cp_then_sync");
  // Either benchmark may have been filtered out, and then no ratio is printed.
  if (write != reporter.times.end() && cp != reporter.times.end() && cp->second > 0)
    std::printf("write_package / (cp + sync) on a 1 GiB package: %.2f\n", write->second / cp->second);
  benchmark::Shutdown();
  return 0;
}
