// Deploying 12 levels (through the scripted level side) into a synthetic
// 1 GiB package: the first run, which copies and checks the original and
// writes the package, and a run with other levels, which writes it again,
// each against `cp` plus `sync` of the package; and a run with nothing
// changed against `sha256sum` of the package and the 40 MB executable, the
// two files such a run reads whole. Each repetition starts from the state its
// path needs: the game as it shipped for the first run, other levels in
// place for the changed run, the same ones for the unchanged run; making
// that state is not timed. Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/shipped_game.h"
#include "bench/timing_reporter.h"
#include "game/deploy/deploy_levels.h"
#include "game/deploy/original_package.h"
#include "testing/deploy_game.h"
#include "testing/fake_platform.h"
#include "testing/game_exe_sample.h"
#include "testing/scratch_folder.h"

extern char** environ;

namespace {

using namespace tessaloom;
namespace fs = std::filesystem;

constexpr std::size_t kEntrySize = 1 << 20;
constexpr std::size_t kEntries = 1024;  // 1 GiB of entry data
constexpr int kLevels = 12;

struct Synthetic {
  testing::ScratchFolder folder{"tessaloom-bench"};
  fs::path game = folder / "game";
  fs::path data = folder / "data";
  fs::path live = game::deploy::live_package_path(game);
  fs::path exe = game / "gloamreach.exe";
  fs::path copy = folder / "copy.package";
  testing::ScriptedLevelSide level_side;
  // No game runs: other programs of the game's name on this machine (a test's
  // fake game) must not stop a repetition.
  testing::ScriptedProcesses no_game;
  bench::ShippedGame shipped;
  // The first level of the set in the game, none while it is as shipped.
  std::optional<unsigned> deployed;
};

Synthetic& synthetic() {
  static Synthetic s;
  return s;
}

void make_game() {
  Synthetic& s = synthetic();
  fs::create_directories(s.game / "data");
  // The sample executable carries the entity types deployment checks for;
  // padded to the size of the real one, which the run reads and hashes whole.
  auto exe = testing::sample_game_exe();
  exe.resize(40u << 20, 0);
  testing::write_file_bytes(s.exe, exe);
  const auto status = testing::make_synthetic_package(
      s.live, kEntries, kEntrySize, {testing::package_entry("data-common/overworld.entities", "overworld")});
  if (!status) {
    std::fprintf(stderr, "couldn't make the synthetic package: %s\n", status.error().text.c_str());
    std::exit(1);
  }
  s.shipped = bench::ShippedGame(s.game, s.data, s.folder / "shipped.package");
}

std::vector<levels::SlottedLevel> levels_from(unsigned first) {
  std::vector<levels::SlottedLevel> out;
  for (int i = 0; i < kLevels; ++i) {
    out.push_back({static_cast<std::uint8_t>(i), testing::deploy_level(first + static_cast<unsigned>(i))});
  }
  return out;
}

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

game::deploy::DeployResult deploy_set(unsigned first) {
  Synthetic& s = synthetic();
  return game::deploy::deploy_levels({s.game, s.data}, levels_from(first), {}, [](double) {}, s.level_side.side(),
                                     {.processes = &s.no_game});
}

// Untimed: the set starting at `first` in the game, whatever was there.
void put_in_place(unsigned first) {
  Synthetic& s = synthetic();
  if (s.deployed == first) return;
  if (!std::holds_alternative<game::deploy::Deployed>(deploy_set(first))) {
    std::fprintf(stderr, "couldn't put the starting levels in place\n");
    std::exit(1);
  }
  s.deployed = first;
}

void deploy(benchmark::State& state, unsigned first_level, bool expect_unchanged) {
  Synthetic& s = synthetic();
  for (auto _ : state) {
    const auto result = deploy_set(first_level);
    const auto* deployed = std::get_if<game::deploy::Deployed>(&result);
    if (!deployed) {
      const auto* failed = std::get_if<game::deploy::Failed>(&std::get<game::deploy::DeployError>(result));
      state.SkipWithError(failed ? failed->text.c_str() : "no hero");
      s.deployed = std::nullopt;
      s.shipped.restore();
    } else if (deployed->unchanged != expect_unchanged) {
      state.SkipWithError("the run didn't take the expected path");
    }
    if (deployed) s.deployed = first_level;
  }
}

// Each starts from its own state, made before the timed part.
void BM_deploy_first_run(benchmark::State& state) {
  synthetic().shipped.restore();
  synthetic().deployed = std::nullopt;
  deploy(state, 1, false);
}
void BM_deploy_changed_run(benchmark::State& state) {
  put_in_place(1);
  deploy(state, 100, false);
}
void BM_deploy_unchanged_run(benchmark::State& state) {
  put_in_place(100);
  deploy(state, 100, true);
}

void BM_cp_then_sync(benchmark::State& state) {
  const std::string source = synthetic().live.string();
  const std::string copy = synthetic().copy.string();
  for (auto _ : state) {
    if (run({"cp", "--", source, copy}) != 0 || run({"sync", "--", copy}) != 0) state.SkipWithError("cp or sync failed");
    state.PauseTiming();
    fs::remove(copy);
    state.ResumeTiming();
  }
}

void BM_sha256sum_package_and_exe(benchmark::State& state) {
  const std::string package = synthetic().live.string();
  const std::string exe = synthetic().exe.string();
  for (auto _ : state) {
    if (run({"sh", "-c", "sha256sum -- \"$0\" \"$1\" > /dev/null", package, exe}) != 0) {
      state.SkipWithError("sha256sum failed");
    }
  }
}

BENCHMARK(BM_deploy_first_run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_deploy_changed_run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_deploy_unchanged_run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_cp_then_sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_sha256sum_package_and_exe)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

class RatioReporter : public bench::TimingReporter {
 public:
  double time(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  make_game();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cp = reporter.time("BM_cp_then_sync");
  const double sums = reporter.time("BM_sha256sum_package_and_exe");
  if (cp > 0) {
    std::printf("first run / (cp + sync) of a 1 GiB package: %.2f\n", reporter.time("BM_deploy_first_run") / cp);
    std::printf("changed run / (cp + sync): %.2f\n", reporter.time("BM_deploy_changed_run") / cp);
  }
  if (sums > 0) {
    std::printf("unchanged run / sha256sum of package and executable: %.2f\n",
                reporter.time("BM_deploy_unchanged_run") / sums);
  }
  benchmark::Shutdown();
  return 0;
}
