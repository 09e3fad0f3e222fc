// Starting the game with 12 slotted levels, into a synthetic game whose
// level package holds 1 GiB: the whole launch pipeline (the probe, the save's
// backup, the levels read from the database, the deployment, Steam's start
// address) against `back_up_save` plus `deploy_levels` called directly on the
// same data, with levels changed and with nothing changed. The game shows up
// at once, so the start step's wait is left out; both sides deploy through
// the scripted level side. The ratios are the pipeline's own cost. Each
// repetition starts from the state its path needs (the game as it shipped
// for the first launch, the other set in place for a changed run, the same
// set for an unchanged one), made before the timed part. The whole tree
// lives in a temporary home that is removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/shipped_game.h"
#include "bench/timing_reporter.h"
#include "game/deploy/deploy_levels.h"
#include "game/deploy/original_package.h"
#include "game/launch.h"
#include "game/mod.h"
#include "game/saves/back_up.h"
#include "levels/database.h"
#include "platform/files.h"
#include "testing/deploy_game.h"
#include "testing/fake_app.h"
#include "testing/fake_platform.h"
#include "testing/game_exe_sample.h"
#include "testing/levels_db.h"
#include "testing/save_trees.h"
#include "testing/steam_tree.h"

namespace {

using namespace tessaloom;
namespace fs = std::filesystem;
using platform::GameRunning;

constexpr std::size_t kEntrySize = 1 << 20;
constexpr std::size_t kEntries = 1024;  // 1 GiB of entry data
constexpr unsigned kLevels = 12;
constexpr unsigned kFirstSet = 1;
constexpr unsigned kSecondSet = 100;

struct Synthetic {
  testing::SteamTree tree;
  testing::ProcessHome home{tree.home()};
  fs::path data = tree.home() / ".local/share/com.tessaloom.desktop";
  fs::path game_folder;
  fs::path save;
  testing::LevelsFixture db;
  testing::ScriptedProcesses processes;
  testing::FakeClock clock;
  std::unique_ptr<testing::FakeApp> app;
  Game game;
  testing::ScriptedLevelSide level_side;
  // What deployment asks: no game runs, whatever else of the game's name runs
  // on this machine (a test's fake game).
  testing::ScriptedProcesses no_game;
  GameSeams seams;
  bench::ShippedGame shipped;
  // The set in the game, none while it is as shipped.
  std::optional<unsigned> deployed;
};

Synthetic& synthetic() {
  static Synthetic s;
  return s;
}

void fail_setup(const std::string& text) {
  std::fprintf(stderr, "couldn't make the synthetic game: %s\n", text.c_str());
  std::exit(1);
}

void make_game() {
  Synthetic& s = synthetic();
  s.tree.write_manifest(s.tree.native_root(), std::nullopt);
  s.game_folder = s.tree.install_game(s.tree.native_root());
  fs::create_directories(s.game_folder / "data");
  // The sample executable carries the entity types deployment checks for;
  // padded to the size of the real one, which a run reads and hashes whole.
  auto exe = testing::sample_game_exe();
  exe.resize(40u << 20, 0);
  testing::write_file_bytes(s.game_folder / "gloamreach.exe", exe);
  const auto made = testing::make_synthetic_package(
      game::deploy::live_package_path(s.game_folder), kEntries, kEntrySize,
      {testing::package_entry("data-common/overworld.entities", "overworld")});
  if (!made) fail_setup(made.error().text);
  s.shipped = bench::ShippedGame(s.game_folder, s.data, s.tree.home() / "shipped.package");
  s.save = s.tree.write_save(s.tree.native_root(), testing::small_save("a"));
  fs::create_directories(s.data);

  for (const unsigned first : {kFirstSet, kSecondSet}) {
    for (unsigned i = 0; i < kLevels; ++i) {
      if (auto saved = levels::save_level(*s.db.levels, testing::deploy_level(first + i), std::nullopt); !saved) {
        fail_setup(saved.error().text);
      }
    }
  }
  s.app = std::make_unique<testing::FakeApp>(s.data);
  s.seams.processes = &s.processes;
  s.seams.clock = &s.clock;
  s.seams.deploy = [&s](const game::deploy::DeployPaths& paths, std::span<const levels::SlottedLevel> slotted,
                        const game::deploy::SaveLevel& save, const game::deploy::DeployProgress& report) {
    return game::deploy::deploy_levels(paths, slotted, save, report, s.level_side.side(), {.processes = &s.no_game});
  };
}

// Puts the set starting at `first` into slots 1 to 12, the other set out.
void slot_set(unsigned first) {
  Synthetic& s = synthetic();
  for (const unsigned set : {kFirstSet, kSecondSet}) {
    for (unsigned i = 0; i < kLevels; ++i) {
      const std::optional<std::uint8_t> slot =
          set == first ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(i + 1)) : std::nullopt;
      const std::string id = testing::deploy_level(set + i).id;
      if (auto done = levels::set_level_slot(*s.db.levels, id, slot); !done) fail_setup(done.error().text);
    }
  }
}

std::vector<levels::SlottedLevel> slotted_set(unsigned first) {
  std::vector<levels::SlottedLevel> out;
  for (unsigned i = 0; i < kLevels; ++i) {
    out.push_back({static_cast<std::uint8_t>(i + 1), testing::deploy_level(first + i)});
  }
  return out;
}

game::deploy::DeployResult deploy_set(std::span<const levels::SlottedLevel> slotted) {
  Synthetic& s = synthetic();
  return game::deploy::deploy_levels({s.game_folder, s.data}, slotted, {}, [](double) {}, s.level_side.side(),
                                     {.processes = &s.no_game});
}

// Untimed: the set starting at `first` in the game, whatever was there.
void put_in_place(unsigned first) {
  Synthetic& s = synthetic();
  if (s.deployed == first) return;
  const auto result = deploy_set(slotted_set(first));
  if (!std::holds_alternative<game::deploy::Deployed>(result)) fail_setup("the starting levels");
  s.deployed = first;
}

// Whether the last launch's apply step said it changed nothing.
bool last_apply_unchanged() {
  const auto events = synthetic().app->events();
  for (auto event = events.rbegin(); event != events.rend(); ++event) {
    const Json& step = event->payload;
    if (event->event == "game-launch-step" && step.value("step", "") == "apply" && step.value("state", "") == "done") {
      return step.value("note", "") == "unchanged";
    }
  }
  return false;
}

void launch(benchmark::State& state, unsigned first, bool expect_unchanged) {
  Synthetic& s = synthetic();
  slot_set(first);
  for (auto _ : state) {
    // The game isn't running; it is there as soon as Steam is asked.
    s.processes.then({GameRunning::no, GameRunning::yes});
    s.game.running = false;
    if (auto launched = launch_game(*s.app, s.game, *s.db.levels, s.seams); !launched) {
      state.SkipWithError(launched.error().text.c_str());
      s.deployed = std::nullopt;
      s.shipped.restore();
    } else {
      s.deployed = first;
      if (last_apply_unchanged() != expect_unchanged) state.SkipWithError("the run didn't take the expected path");
    }
  }
}

void direct(benchmark::State& state, unsigned first, bool expect_unchanged) {
  Synthetic& s = synthetic();
  const auto slotted = slotted_set(first);
  for (auto _ : state) {
    auto backed_up = game::saves::back_up_save(platform::system_files(), s.save, s.data / "save-backups", false,
                                               std::chrono::system_clock::now());
    if (!backed_up) {
      state.SkipWithError(backed_up.error().text.c_str());
      continue;
    }
    const auto result = deploy_set(slotted);
    const auto* deployed = std::get_if<game::deploy::Deployed>(&result);
    if (!deployed) {
      state.SkipWithError("the deployment failed");
      s.deployed = std::nullopt;
      s.shipped.restore();
      continue;
    }
    s.deployed = first;
    if (deployed->unchanged != expect_unchanged) state.SkipWithError("the run didn't take the expected path");
  }
}

// The first launch (which keeps the original package), a launch with other
// levels, the same again; then the direct calls, changed back to the first
// set and then unchanged.
void BM_launch_first(benchmark::State& state) {
  synthetic().shipped.restore();
  synthetic().deployed = std::nullopt;
  fs::remove_all(synthetic().data / "save-backups");
  launch(state, kFirstSet, false);
}
void BM_launch_changed(benchmark::State& state) {
  put_in_place(kFirstSet);
  launch(state, kSecondSet, false);
}
void BM_launch_unchanged(benchmark::State& state) {
  put_in_place(kSecondSet);
  launch(state, kSecondSet, true);
}
void BM_direct_changed(benchmark::State& state) {
  put_in_place(kSecondSet);
  direct(state, kFirstSet, false);
}
void BM_direct_unchanged(benchmark::State& state) {
  put_in_place(kFirstSet);
  direct(state, kFirstSet, true);
}

BENCHMARK(BM_launch_first)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_launch_changed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_launch_unchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_direct_changed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_direct_unchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
  const double changed = reporter.time("BM_direct_changed");
  const double unchanged = reporter.time("BM_direct_unchanged");
  if (changed > 0) {
    std::printf("changed launch / (back_up_save + deploy_levels) of a 1 GiB package: %.2f\n",
                reporter.time("BM_launch_changed") / changed);
  }
  if (unchanged > 0) {
    std::printf("unchanged launch / (back_up_save + deploy_levels): %.2f\n",
                reporter.time("BM_launch_unchanged") / unchanged);
  }
  benchmark::Shutdown();
  return 0;
}
