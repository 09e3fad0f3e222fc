// The theme collectors and builders against the work around them. The
// collectors read game-sized template levels (about 5,000 entities each for
// the garden and the quarry, 1,000 for each of the five island levels) and
// are measured against decoding the same files (read_entities and
// read_entities_file). Each builder dresses a whole 99 × 99 layer and is
// measured against place_pieces turning its placements into entities; the
// beach layer has holes, so every neighbour mask occurs. Prints the ratios
// after the table. The planter collector reads a game-sized greenhouse level
// (straight runs and Ls, about 5,000 entities) and its builder a random
// 99 × 99 planter layer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"
#include "game/beach/build_beach.h"
#include "game/beach/island_pieces.h"
#include "game/conversion/place_pieces.h"
#include "game/entities/decoded_entities.h"
#include "game/garden/decorate_garden.h"
#include "game/garden/garden_pieces.h"
#include "game/objects/position_random.h"
#include "game/planter/build_planter_walls.h"
#include "game/planter/planter_pieces.h"
#include "game/quarry/build_quarry.h"
#include "game/quarry/quarry_pieces.h"
#include "testing/theme_levels.h"

namespace {

using namespace tessaloom;
using game::GameEntity;
using game::GameLevel;
using testing::inanimate;

// Builds a 60 × 60 hall. The border and the lines x = 4, 13, ... 58 are wall, with a doorway
// wherever y % 7 is 3. That makes 586 wall cells and 3,014 floor cells. Each floor cell gets a
// tile and about every second one a flower, so the level holds roughly 4,500 entities. Changing n
// or the spacing changes the load that both the reading and the collecting benchmarks measure.
GameLevel big_garden() {
  GameLevel level;
  // Walls are at z 0 and floor cells one lower at z -1, while the tiles laid over the floor are at
  // height 0. The two lists become separate wall sets.
  std::vector<game::ThemeCell> walls, floor;
  constexpr std::int64_t n = 60;
  for (std::int64_t x = 0; x < n; ++x)
    for (std::int64_t y = 0; y < n; ++y) {
      if (x == 0 || y == 0 || x == n - 1 || y == n - 1 || (x % 9 == 4 && y % 7 != 3)) walls.push_back({x, y, 0});
      else floor.push_back({x, y, -1});
    }
  level.entities.push_back(testing::wall_set(walls));
  level.entities.push_back(testing::wall_set(floor));
  for (const auto& c : floor) {
    const double x = double(c.x), y = double(c.y);
    level.entities.push_back(inanimate(c.x % 5 == 0 ? "TER_TILE_Marble_Pattern_Border_B_1M_A" : "TER_TILE_Parquet_A_1x1m_A", x, y, 0.0));
    // On floor cells where x + y is even, the flower stands a quarter cell east of the tile's
    // position and slightly above it, so a tile and a flower never share a position.
    if ((c.x + c.y) % 2 == 0) level.entities.push_back(inanimate("FOL_Flower_Violet_B", x + 0.25, y, 0.0625));
  }
  return level;
}

// Builds a 40 × 40 quarry of columns one to three cells high, each topped by a block, a grass
// piece and a ruin piece. With the single wall set that is 1,600 × 3 + 1 = 4,801 entities.
GameLevel big_quarry() {
  GameLevel level;
  std::vector<game::ThemeCell> cells;
  constexpr std::int64_t n = 40;
  for (std::int64_t x = 0; x < n; ++x)
    for (std::int64_t y = 0; y < n; ++y)
      for (std::int64_t z = 0; z < 1 + (x * 3 + y) % 3; ++z) cells.push_back({x, y, z});
  level.entities.push_back(testing::wall_set(cells));
  for (std::int64_t x = 0; x < n; ++x)
    for (std::int64_t y = 0; y < n; ++y) {
      // The top is the z of the column's highest cell and must use the same formula as the cell
      // loop above. For x = 2, y = 1 it is 7 % 3 = 1: the column has cells at z 0 and 1, the block
      // sits at 1, the grass at 2 and the ruin at 1.5.
      const double top = double((x * 3 + y) % 3);
      level.entities.push_back(inanimate((x + y) % 4 ? "TER_MTN_Quarry_Block_C" : "TER_MTN_Quarry_Block_D",
                                         double(x), double(y), top));
      level.entities.push_back(inanimate("TER_Grass_A", x + 0.25, double(y), top + 1.0));
      level.entities.push_back(inanimate("ARCH_ANCI_Ruins_Top_C", double(x), y - 0.25, top + 0.5));
    }
  return level;
}

// Makes one level per name in kIslandLevels, each with 14 × 14 small islands carrying five pieces,
// so 196 × 5 + 1 = 981 entities. The map orders the levels by name, not by their place in
// kIslandLevels.
std::map<std::string, GameLevel, std::less<>> big_islands() {
  std::map<std::string, GameLevel, std::less<>> levels;
  for (std::size_t i = 0; i < game::kIslandLevels.size(); ++i) {
    GameLevel level;
    std::vector<game::ThemeCell> ground;
    for (std::int64_t ix = 0; ix < 14; ++ix)
      for (std::int64_t iy = 0; iy < 14; ++iy) {
        // Island centres are 5 cells apart and each island is a plus of five cells reaching one
        // cell out. Neighbours therefore keep two empty cells between them: one ends at x = 1 and
        // the next begins at x = 4.
        const std::int64_t cx = ix * 5, cy = iy * 5;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          ground.push_back({cx + dx, cy + dy, -1});
        const double x = double(cx), y = double(cy);
        // The level at index 3 gets a different core piece, scaled by 3 in x and y; the others use
        // their core at its own size. Reordering kIslandLevels would give the scaled core to
        // another level.
        level.entities.push_back(inanimate(i == 3 ? "ISLE_Core_A" : "ISLE_Core_F", x, y, 0.0,
                                           {.scale_x = i == 3 ? 3.0 : 1.0, .scale_y = i == 3 ? 3.0 : 1.0,
                                            .materials = {"Isle_Sand_A"}}));
        level.entities.push_back(inanimate("ISLE_Rocky_Column_A", x + 1.25, y, -0.5, {.materials = {"Isle_Rock_A"}}));
        level.entities.push_back(inanimate("ISLE_Rocky_B", x, y - 1.25, 0.0, {.materials = {"Isle_Rock_A"}}));
        level.entities.push_back(inanimate("TER_DET_Kelp_A", x - 1.5, y, -0.25));
        level.entities.push_back(inanimate("TER_Grass_A", x, y + 1.25, 0.0));
      }
    // The ground is complete only after the loops, so its wall set is added last but inserted at
    // the front, where the garden and quarry levels have theirs too.
    level.entities.insert(level.entities.begin(), testing::wall_set(ground));
    levels.emplace(std::string(game::kIslandLevels[i]), std::move(level));
  }
  return levels;
}

// Rows of planters every fourth line, joined at every sixth column by a
// spur north, so each joint is an L and each spur ends a run.
GameLevel big_planters() {
  std::vector<std::string> rows;
  // Goes from y = 47 down to 0, so the first string is the northernmost row.
  for (std::int64_t y = 47; y >= 0; --y) {
    std::string row;
    // Column x % 6 = 5 stays empty and cuts a row into runs of five. At y = 1 cells 0 to 4 are one
    // run, and the spur at x = 0 stands on y = 2, making an L of six cells. The 8 × 12 such groups
    // don't touch each other.
    for (std::int64_t x = 0; x < 48; ++x)
      row += ((y % 4 == 1 && x % 6 != 5) || (y % 4 == 2 && x % 6 == 0)) ? '#' : '.';
    rows.push_back(row);
  }
  return testing::planter_level(rows);
}

// Holds the levels both decoded and as file bytes, so collecting and reading are timed on the same
// entities. The schema is declared first because the constructor encodes every level with it.
struct Fixture {
  game::EntitySchema schema = testing::theme_entity_schema();
  GameLevel garden = big_garden();
  GameLevel quarry = big_quarry();
  std::map<std::string, GameLevel, std::less<>> islands = big_islands();
  GameLevel planters = big_planters();
  // Holds only the garden, quarry and island files. The planter file is kept apart so that the
  // reading time set against the three collectors covers just the levels they read.
  std::vector<testing::ByteVector> files;
  testing::ByteVector planter_file;

  Fixture() {
    files.push_back(testing::level_entities_bytes(schema, garden.entities));
    files.push_back(testing::level_entities_bytes(schema, quarry.entities));
    for (const auto& [name, level] : islands) files.push_back(testing::level_entities_bytes(schema, level.entities));
    planter_file = testing::level_entities_bytes(schema, planters.entities);
  }
};

// Built on the first call and shared from then on. The reading and collecting benchmarks call it
// before their loops, which keeps the building out of their times.
const Fixture& fixture() {
  static const Fixture f;
  return f;
}

void BM_read_template_levels(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    for (const auto& bytes : f.files) {
      auto document = game::read_entities(f.schema, bytes);
      // The document is moved into the second step, so every iteration decodes the bytes again.
      auto entities = game::read_entities_file(f.schema, std::move(*document));
      benchmark::DoNotOptimize(entities);
    }
  }
}

// Works on entities that are already decoded, so its time is collecting alone. The ratio printed
// at the end tells how much collecting adds to reading.
void BM_collect_themes(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto garden = game::garden_pieces(f.garden.entities, {}, {});
    auto quarry = game::quarry_pieces(f.quarry.entities, {}, {});
    auto islands = game::island_pieces(f.islands, testing::island_test_bounds());
    if (!garden || !quarry || !islands) state.SkipWithError("a collector failed");
    benchmark::DoNotOptimize(islands);
  }
}

void BM_read_planter_level(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto document = game::read_entities(f.schema, f.planter_file);
    auto entities = game::read_entities_file(f.schema, std::move(*document));
    benchmark::DoNotOptimize(entities);
  }
}

void BM_collect_planters(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    auto planters = game::planter_pieces(f.planters.entities, {}, {});
    if (!planters) state.SkipWithError(planters.error().text.c_str());
    benchmark::DoNotOptimize(planters);
  }
  state.counters["entities"] = static_cast<double>(f.planters.entities.size());
}

// The catalogue is collected once, on the first call, and copied into a static, so the builders
// can keep using the reference. The garden, quarry and island catalogues below work the same way.
const game::PlanterCatalogue& planter_catalogue() {
  static const game::PlanterCatalogue c = *game::planter_pieces(fixture().planters.entities, {}, {});
  return c;
}

const game::GardenCatalogue& garden_catalogue() {
  static const game::GardenCatalogue c = *game::garden_pieces(fixture().garden.entities, {}, {});
  return c;
}
const game::QuarryCatalogue& quarry_catalogue() {
  static const game::QuarryCatalogue c = *game::quarry_pieces(fixture().quarry.entities, {}, {});
  return c;
}
const game::IslandCatalogue& island_catalogue() {
  static const game::IslandCatalogue c = *game::island_pieces(fixture().islands, testing::island_test_bounds());
  return c;
}

std::set<game::PlanCell> full_layer() {
  std::set<game::PlanCell> cells;
  for (std::int64_t x = 0; x < 99; ++x)
    for (std::int64_t y = 0; y < 99; ++y) cells.insert({x, y});
  return cells;
}

// A cell is kept when its value is above 0.3. If the values spread evenly from 0 to 1, about 6,860
// of the 9,801 cells remain. The planter layer uses these cells too, so a new threshold changes
// both benchmarks.
std::set<game::PlanCell> beach_layer() {
  std::set<game::PlanCell> cells;
  for (std::int64_t x = 0; x < 99; ++x)
    for (std::int64_t y = 0; y < 99; ++y)
      if (game::position_unit(x, y, 0, 5) > 0.3) cells.insert({x, y});
  return cells;
}

std::vector<game::Placement> garden_layer() {
  const auto cells = full_layer();
  const std::set<game::PlanCell> none;
  std::vector<game::Placement> out;
  const auto floor = [&](std::int64_t x, std::int64_t y) { return cells.contains({x, y}); };
  for (const auto& [x, y] : cells) {
    // One bit per side without floor: 1 for x + 1, 2 for y + 1, 4 for x - 1 and 8 for y - 1.
    // Corner (0, 0) gets 4 + 8 = 12, (98, 98) gets 1 + 2 = 3, and an inner cell gets 0.
    std::uint8_t open = 0;
    if (!floor(x + 1, y)) open |= 1;
    if (!floor(x, y + 1)) open |= 2;
    if (!floor(x - 1, y)) open |= 4;
    if (!floor(x, y - 1)) open |= 8;
    game::decorate_garden(garden_catalogue(), x, y, open, 0, open, 0, game::LayerCellSet(none), floor, out);
  }
  return out;
}

std::vector<game::Placement> quarry_layer() {
  const auto cells = full_layer();
  std::vector<game::Placement> out;
  for (const auto& [x, y] : cells) game::build_quarry(quarry_catalogue(), x, y, game::LayerCellSet(cells), out);
  return out;
}

std::vector<game::Placement> beach_placements() {
  const auto cells = beach_layer();
  const game::CellTest land = [&](std::int64_t x, std::int64_t y) { return cells.contains({x, y}); };
  // Shared by all the cells of one layer and made anew for each layer, so no run starts with
  // choices left by the one before.
  game::ChosenTops chosen;
  std::vector<game::Placement> out;
  for (const auto& [x, y] : cells) game::build_beach(island_catalogue(), 0, x, y, land, true, chosen, out);
  return out;
}

std::vector<game::Placement> planter_layer() {
  const auto cells = beach_layer();
  std::vector<game::Placement> out;
  for (const auto& [x, y] : cells) game::build_planter_walls(planter_catalogue(), x, y, game::LayerCellSet(cells), out);
  return out;
}

// Each iteration runs the whole layer function, so the time includes making the cell set as well
// as the placements. The counter comes from one more call after the loop, outside the timing.
template <auto Build>
void BM_builder(benchmark::State& state) {
  for (auto _ : state) {
    auto out = Build();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["placements"] = static_cast<double>(Build().size());
}

template <auto Build>
void BM_place(benchmark::State& state) {
  // The placements are made once, before the timing starts. Each iteration then fills a new
  // builder, so entities don't pile up from one to the next.
  const auto placements = Build();
  for (auto _ : state) {
    game::EntityBuilder builder;
    builder.entities.reserve(placements.size());
    const auto status = game::place_pieces(builder, placements, 1.0);
    if (!status) state.SkipWithError(status.error().text.c_str());
    benchmark::DoNotOptimize(builder.entities.data());
  }
}

BENCHMARK(BM_read_template_levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_collect_themes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_planter_level)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_collect_planters)->Unit(benchmark::kMillisecond);
// RatioReporter looks times up by these names, a layer's name and the same name with _place. A
// renamed pair must be changed in its list as well, or its ratio is no longer printed.
BENCHMARK(BM_builder<garden_layer>)->Name("garden")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place<garden_layer>)->Name("garden_place")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_builder<quarry_layer>)->Name("quarry")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place<quarry_layer>)->Name("quarry_place")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_builder<beach_placements>)->Name("beach")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place<beach_placements>)->Name("beach_place")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_builder<planter_layer>)->Name("planter")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_place<planter_layer>)->Name("planter_place")->Unit(benchmark::kMillisecond);

class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    // Indexing the map gives 0 for a benchmark that didn't run, and the checks for > 0 then drop
    // its line. Filtering for garden, for instance, prints only the garden ratio.
    const double read = times_["BM_read_template_levels"];
    if (read > 0 && times_["BM_collect_themes"] > 0)
      std::printf("the three collectors: %.2fx reading their template levels\n", times_["BM_collect_themes"] / read);
    const double planter_read = times_["BM_read_planter_level"];
    if (planter_read > 0 && times_["BM_collect_planters"] > 0)
      std::printf("the planter collector: %.2fx reading its template level\n",
                  times_["BM_collect_planters"] / planter_read);
    // Times are in each benchmark's own unit, so both halves of a pair must share one, and the ms
    // label holds only while that is kMillisecond. A builder at 12 ms against 8 ms of placing
    // prints 1.50x.
    for (const char* name : {"garden", "quarry", "beach", "planter"}) {
      const double place = times_[std::string(name) + "_place"];
      if (place > 0 && times_[name] > 0)
        std::printf("%s builder over a 99 x 99 layer: %.2fx place_pieces of its placements (%.1f ms)\n", name,
                    times_[name] / place, times_[name]);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
