// Gathering the templates of a deployment run from the synthetic game's
// package, each template level filled out to the size of a real one, against
// reading and decoding (read_package_entry and read_entities) the same level
// files. Prints the ratio after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"
#include "game/deploy/gather_templates.h"
#include "game/entities/decoded_entities.h"
#include "game/objects/object_templates.h"
#include "game/package/package_index.h"
#include "testing/entity_literal.h"
#include "testing/game_fields.h"
#include "testing/scratch_folder.h"
#include "testing/synthetic_game.h"

namespace {

using namespace tessaloom;

// Added to each synthetic level on top of the entities it already has, so that decoding a level
// file costs enough to compare.
constexpr std::size_t kPiecesPerLevel = 4000;

// Holds what both benchmarks share. The scratch folder is declared first and so is destroyed last,
// after the index of the package written into it.
struct Data {
  testing::ScratchFolder scratch{"tessaloom-gather-bench"};
  game::PackageIndex index;
  std::vector<std::string> level_files;  // every entities file but the overworld
};

// Builds the package on the first call and returns the same data from then on. Both benchmarks
// call it before their loops, which keeps the setup out of the times. If the index can't be read
// it throws, and the static stays unset.
Data& data() {
  static const std::unique_ptr<Data> d = [] {
    auto made = std::make_unique<Data>();
    auto levels = testing::synthetic_game_levels();
    for (auto& level : levels) {
      for (std::size_t i = 0; i < kPiecesPerLevel; ++i) {
        // Pieces lie half a unit apart in rows of 90: piece 91 is at (0.5, 0.5) and the last one,
        // 3999, at (19.5, 22).
        level.entities.push_back(testing::entity("Inanimate")
                                     .set("mesh", "TER_DET_LeafPile_B")
                                     .set("entity_flags", 1536)
                                     .set("scale.x", 1.25, 1.0)
                                     .at(0.5 * static_cast<double>(i % 90), 0.5 * static_cast<double>(i / 90), 1.0));
      }
    }
    auto index = game::read_package_index(
        testing::write_test_package(made->scratch / "levels.package", testing::synthetic_levels_package(levels)));
    if (!index) throw std::runtime_error(index.error().text);
    made->index = std::move(*index);
    // What gathering reads: the smallest level file for the header, the
    // required levels and the object template levels the game has.
    std::vector<std::string> names = {"heroes1_1", "catching_up_v0", "heroes1_18", "buff_explorer",
                                      "double_the_fun"};
    for (const auto level : game::template_levels()) names.emplace_back(level);
    // Points into the index's entries, which therefore must not change while it is in use. The
    // package needs at least one .entities entry, because the pointer is followed below. Of
    // equally small entries the first one wins.
    const game::PackageEntry* smallest = nullptr;
    for (const auto& entry : made->index.entries) {
      if (entry.name.ends_with(".entities") && (!smallest || entry.size < smallest->size)) smallest = &entry;
    }
    for (const auto& name : names) {
      const std::string path = "data-common/" + name + ".entities";
      // Names the package doesn't have are left out. The smallest file is passed over here and
      // added once after the loop, so it isn't read twice when it is also one of the names.
      if (made->index.by_name.count(path) && path != smallest->name) made->level_files.push_back(path);
    }
    made->level_files.push_back(smallest->name);
    return made;
  }();
  return *d;
}

void BM_gather_templates(benchmark::State& state) {
  const auto& schema = testing::synthetic_entity_schema();
  Data& d = data();
  for (auto _ : state) {
    auto gathered = game::deploy::gather_templates(schema, d.index);
    if (!gathered) {
      state.SkipWithError(gathered.error().text.c_str());
      // SkipWithError only marks the run as failed; a range-for loop over the state goes on unless
      // it is left explicitly.
      break;
    }
    benchmark::DoNotOptimize(gathered);
  }
}

// The yardstick: reads and decodes the files in level_files one after the other, with no templates
// taken from them. One iteration covers the whole list, as one iteration of BM_gather_templates
// covers a whole gathering.
void BM_read_level_files(benchmark::State& state) {
  const auto& schema = testing::synthetic_entity_schema();
  Data& d = data();
  for (auto _ : state) {
    for (const auto& name : d.level_files) {
      auto bytes = game::read_package_entry(d.index, name);
      if (!bytes) {
        state.SkipWithError(bytes.error().text.c_str());
        // A break would leave just the inner loop over the files, and the next iteration would
        // begin, so the function returns.
        return;
      }
      auto read = game::read_entities(schema, *bytes);
      benchmark::DoNotOptimize(read);
    }
  }
}

BENCHMARK(BM_gather_templates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_level_files)->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  // Prints the ratio only if both benchmarks have a time. In that case data() has already been
  // built, so asking it for the file count does no new work; a run with either one filtered out
  // prints the table alone.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double read = times_["BM_read_level_files"];
    if (read > 0 && times_["BM_gather_templates"] > 0)
      std::printf("gathering the templates of %zu level files of %zu pieces: %.2fx reading them\n",
                  data().level_files.size(), kPiecesPerLevel, times_["BM_gather_templates"] / read);
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
