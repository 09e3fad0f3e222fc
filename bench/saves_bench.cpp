// Save backups on a save of 1,000 files and 100 MiB, one of them a 16 MiB
// status file, each against the plain tools doing the same work:
// - a new backup (digest, copy, flush, verify) vs cp -r, sync -f and
//   sha256sum of the same files: the backup hashes the save and its copy once
//   each, so about 2 is the target;
// - an unchanged save (one digest) vs sha256sum of its files: about 1.2;
// - a restore whose safety backup is already there (copy, verify, digest of
//   the save, three renames; the replaced save is removed after the answer,
//   so outside the timing, as the copy's removal is for cp) vs cp -r and
//   sync -f: about 4;
// - listing 22 backups (their records and status files) vs cat of their
//   status files: about 2.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/timing_reporter.h"
#include "common/file_timestamp.h"
#include "game/saves/back_up.h"
#include "game/saves/backup_list.h"
#include "game/saves/restore.h"
#include "game/saves/status_file.h"
#include "platform/files.h"
#include "testing/save_trees.h"
#include "testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaloom;
using game::saves::back_up_save;

// The status file counts as one of these, so the fixture's loop adds 999 others: 999 × 88,000 +
// 16,777,216 = 104,689,216 bytes, or 99.8 MiB.
constexpr int kFiles = 1000;
constexpr std::size_t kStatusSize = 16 * 1024 * 1024;
constexpr std::size_t kOtherSize = 88 * 1000;  // the other 999 make the save about 100 MiB
constexpr int kListedBackups = 22;
// The benchmarks hand this one fixed time to back_up_save, so BM_Restore can work out the name of
// its backup from it.
const auto kStamp = std::chrono::sys_days{std::chrono::year{2031} / 4 / 7};

// Puts a real status in front and pads it with zero bytes, because BM_ListBackups insists on
// progress in its first row. The size must not be below that of the status itself, or resize would
// cut it short.
std::string status_of_size(std::size_t size) {
  std::string bytes = testing::status_bytes({.entries = {{"garden_01", true}, {"vqz_1", false}}});
  bytes.resize(size, '\0');
  return bytes;
}

// Throwing on a non-zero status keeps a failed command from passing for a fast one. The time of a
// run includes starting the shell.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The quotes keep spaces and shell characters literal, provided the path has no single quote of
// its own.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// One instance serves all the benchmarks, so each must leave the save's content and the listed
// backups as it found them. The member initialisers run before the constructor's body, which can
// therefore write below these paths.
struct Fixture {
  Fixture() {
    // The fixed seed gives the same file contents in each run, so results can be compared.
    std::mt19937_64 random(7);
    testing::FileMap files;
    files[std::string(game::saves::kStatusFile)] = status_of_size(kStatusSize);
    for (int i = 1; i < kFiles; ++i) {
      std::string content(kOtherSize, '\0');
      for (auto& c : content) c = static_cast<char>(random());
      // Spreads the files over ten folders by the last digit: number 237 becomes
      // slot7/file237.bin.
      files["slot" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bin"] = std::move(content);
    }
    testing::write_files(save, files);
    for (const auto& [path, content] : files) bytes += content.size();
    for (int i = 0; i < kListedBackups; ++i) {
      testing::write_backup(listed, testing::stamp_at(i),
                            {.files = {{std::string(game::saves::kStatusFile), status_of_size(kStatusSize)}}});
    }
    // Flushes the fixture's own writes now, so that they aren't written back during a timed sync.
    run("sync -f " + quoted(root.path()));
  }
  // Must stay the first member, since save and listed are initialised from it in order of
  // declaration.
  testing::ScratchFolder root{"tessaloom-saves-bench"};
  fs::path save = root / "save";
  fs::path listed = root / "listed";
  std::uint64_t bytes = 0;
};

// Built on the first call. The benchmarks call it ahead of their loops, which keeps the building
// out of the timings.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_NewBackup(benchmark::State& state) {
  auto& f = fixture();
  const fs::path backups = f.root / "new-backups";
  for (auto _ : state) {
    auto outcome = back_up_save(platform::system_files(), f.save, backups, false, kStamp);
    // With a matching backup in place the call would answer AlreadyBackedUp after much less work,
    // so each round clears the folder and this makes sure that a backup was really made.
    if (!outcome || !std::holds_alternative<game::saves::Created>(*outcome)) state.SkipWithError("no new backup");
    state.PauseTiming();
    fs::remove_all(backups);
    state.ResumeTiming();
  }
}

void BM_CopySyncHash(benchmark::State& state) {
  auto& f = fixture();
  const fs::path copy = f.root / "cp-copy";
  for (auto _ : state) {
    // Chained with && so that a failing copy or flush fails the whole command. The hashing reads
    // the save, not the copy.
    run("cp -r " + quoted(f.save) + " " + quoted(copy) + " && sync -f " + quoted(copy) + " && find " +
        quoted(f.save) + " -type f -print0 | xargs -0 sha256sum > /dev/null");
    state.PauseTiming();
    // The copy has to go before the next round: cp -r into an existing folder would put the save
    // inside it instead of creating it.
    fs::remove_all(copy);
    state.ResumeTiming();
  }
}

void BM_Unchanged(benchmark::State& state) {
  auto& f = fixture();
  const fs::path backups = f.root / "unchanged-backups";
  // This untimed first backup is the one that each call in the loop has to recognise.
  if (!back_up_save(platform::system_files(), f.save, backups, false, kStamp)) state.SkipWithError("no backup");
  for (auto _ : state) {
    auto outcome = back_up_save(platform::system_files(), f.save, backups, false, kStamp);
    if (!outcome || !std::holds_alternative<game::saves::AlreadyBackedUp>(*outcome)) {
      state.SkipWithError("the save didn't match");
    }
  }
  fs::remove_all(backups);
}

void BM_Sha256sum(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) run("find " + quoted(f.save) + " -type f -print0 | xargs -0 sha256sum > /dev/null");
}

void BM_Restore(benchmark::State& state) {
  auto& f = fixture();
  const fs::path backups = f.root / "restore-backups";
  auto taken = back_up_save(platform::system_files(), f.save, backups, false, kStamp);
  if (!taken) state.SkipWithError(taken.error().text.c_str());
  // Has to match the name that the backup above got from the same time.
  const std::string name = file_timestamp(kStamp);
  const auto no_game = [] { return platform::GameRunning::no; };
  for (auto _ : state) {
    auto restored = game::saves::restore_save(platform::system_files(), f.save, backups, name, false, kStamp, no_game);
    if (!restored) state.SkipWithError(restored.error().text.c_str());
    state.PauseTiming();
    // Clears away the save that this round replaced before the next restore begins. The restored
    // content equals the old, so each round starts from the same save.
    game::saves::remove_discarded_save(platform::system_files(), f.save);
    state.ResumeTiming();
  }
  fs::remove_all(backups);
}

void BM_CopySync(benchmark::State& state) {
  auto& f = fixture();
  // Shares its name with the copy in BM_CopySyncHash, which works because both remove it at the
  // end of each round.
  const fs::path copy = f.root / "cp-copy";
  for (auto _ : state) {
    run("cp -r " + quoted(f.save) + " " + quoted(copy) + " && sync -f " + quoted(copy));
    state.PauseTiming();
    fs::remove_all(copy);
    state.ResumeTiming();
  }
}

void BM_ListBackups(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto rows = game::saves::list_save_backups(platform::system_files(), f.listed);
    // The size is compared first, so front() is never called on an empty list.
    if (rows.size() != kListedBackups || !rows.front().progress) state.SkipWithError("not the listed backups");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_CatStatusFiles(benchmark::State& state) {
  auto& f = fixture();
  // The pattern stands outside the quotes so that the shell expands it, and one cat reads all 22
  // files, 352 MiB together.
  const std::string command = "cat " + quoted(f.listed) + "/*/default/Status.sokoban_status > /dev/null";
  for (auto _ : state) run(command);
}

BENCHMARK(BM_NewBackup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySyncHash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySync)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBackups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatStatusFiles)->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("save of %d files, %.1f MiB\n", kFiles, static_cast<double>(fixture().bytes) / (1024 * 1024));
    // The names must match the functions registered above, because the times are looked up by
    // them. A pair with 500 ms against 250 ms prints a ratio of 2.00.
    for (const auto& [ours, theirs, what, target] :
         {std::tuple{"BM_NewBackup", "BM_CopySyncHash", "new backup / cp -r + sync + sha256sum", 2.0},
          std::tuple{"BM_Unchanged", "BM_Sha256sum", "unchanged save / sha256sum", 1.2},
          std::tuple{"BM_Restore", "BM_CopySync", "restore / cp -r + sync", 4.0},
          std::tuple{"BM_ListBackups", "BM_CatStatusFiles", "listing 22 backups / cat of their status files", 2.0}}) {
      const auto a = times_.find(ours);
      const auto b = times_.find(theirs);
      // A filtered run may lack one half of a pair, which is then left out, as is a reference time
      // that can't be divided by.
      if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
      std::printf("ratio %s: %.2f (target %.1f; %.1f ms vs %.1f ms)\n", what, a->second / b->second, target,
                  a->second, b->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
