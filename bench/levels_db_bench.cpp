// The levels database on a real file: listing 200 of the largest levels,
// each with its own screenshot (the list extracts every screenshot from the
// content and hashes it, every time), against a bare SELECT of the same rows;
// and saving the largest level with a 100-step history. The ratios at the end
// are the list's time over each SELECT's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/timing_reporter.h"
#include "levels/database.h"
#include "testing/level_samples.h"
#include "testing/levels_db.h"

namespace {

using namespace tessaloom;

constexpr int kListedLevels = 200;
constexpr int kHistorySteps = 100;

// One file for the whole run: the first level is saved the program's way,
// the others are SQL copies of it with their own id and screenshot.
struct ListFixture {
  ListFixture() {
    const levels::LevelContent level = testing::maximum_level(true);
    auto saved = levels::save_level(*db.levels, level, std::nullopt);
    if (!saved) throw std::runtime_error(saved.error().text);
    const std::string copies = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < )sql" +
                               std::to_string(kListedLevels - 1) + R"sql()
INSERT INTO levels (id, content, name, columns, "rows")
SELECT printf('01920000-0000-7000-8000-%012x', i),
       json_set(l.content, '$.id', printf('01920000-0000-7000-8000-%012x', i),
                '$.screenshot', substr(l.content ->> '$.screenshot', 1, length(l.content ->> '$.screenshot') - 8)
                                || printf('%06dAA', i)),
       l.name || ' ' || i, l.columns, l."rows"
FROM n, levels AS l WHERE l.id = ')sql" + level.id + "'";
    auto ran = db.levels->connection->execute(copies);
    if (!ran) throw std::runtime_error(ran.error().text);
    content_bytes = std::stoull(testing::sql_value(db.file(), "SELECT sum(length(content)) FROM levels"));
  }
  testing::LevelsFixture db;
  std::uint64_t content_bytes = 0;
};

ListFixture& list_fixture() {
  static ListFixture fixture;
  return fixture;
}

void BM_LevelList(benchmark::State& state) {
  auto& fixture = list_fixture();
  std::vector<std::string> known;
  if (state.range(0) != 0) {
    for (const auto& row : *levels::list_levels(*fixture.db.levels, {})) known.push_back(*row.screenshot_key);
  }
  for (auto _ : state) {
    auto rows = levels::list_levels(*fixture.db.levels, known);
    if (!rows || rows->size() != kListedLevels) state.SkipWithError("the list is not the fixture's");
    benchmark::DoNotOptimize(rows);
  }
}

// The same rows and order, without the screenshot (0) or with the whole
// content text in its place (1); no JSON, no hashing.
void BM_BareSelect(benchmark::State& state) {
  auto& fixture = list_fixture();
  auto& db = *fixture.db.levels->connection;
  const std::string sql = std::string(R"sql(
SELECT l.id, l.name, l.columns, l."rows", l.created_at, l.updated_at, s.slot, )sql") +
                          (state.range(0) != 0 ? "l.content" : "NULL") + R"sql(
FROM levels AS l LEFT JOIN game_slots AS s ON s.level_id = l.id
ORDER BY l.updated_at DESC, l.id DESC)sql";
  for (auto _ : state) {
    auto select = db.cached(sql);
    std::size_t rows = 0;
    std::size_t bytes = 0;
    while (auto row = select->step()) {
      if (!*row) break;
      std::string id(select->column_text(0));
      std::string name(select->column_text(1));
      bytes += id.size() + name.size() + select->column_text(7).size();
      ++rows;
    }
    if (rows != kListedLevels) state.SkipWithError("the select is not the fixture's");
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_LevelSave(benchmark::State& state) {
  testing::LevelsFixture db;
  const levels::LevelContent level = testing::maximum_level(true);
  std::vector<Json> states;
  for (int i = 0; i < kHistorySteps; ++i) {
    Json cells = Json::array();
    for (int c = 0; c < 12; ++c) cells.push_back(Json::array({i % 99, c, "m"}));
    states.push_back(Json{{"kind", "paint"}, {"cells", std::move(cells)}, {"slab", i % 37}});
  }
  const levels::HistoryChanges history = testing::history_of(0, states);
  const bool with_history = state.range(0) != 0;
  for (auto _ : state) {
    auto saved = levels::save_level(*db.levels, level, with_history ? std::optional(history) : std::nullopt);
    if (!saved) state.SkipWithError(saved.error().text.c_str());
    benchmark::DoNotOptimize(saved);
  }
}

BENCHMARK(BM_LevelList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The ratios against a bare SELECT, after the table.
class RatioReporter : public tessaloom::bench::TimingReporter {
 public:

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto list = times_.find("BM_LevelList/0");
    if (list == times_.end()) return;
    std::printf("%d levels, %.1f MB of content\n", kListedLevels,
                static_cast<double>(list_fixture().content_bytes) / 1e6);
    for (const auto& [args, what] : {std::pair{"0", "the listed columns"}, std::pair{"1", "the columns and content"}}) {
      const auto bare = times_.find(std::string("BM_BareSelect/") + args);
      if (bare == times_.end() || bare->second <= 0) continue;
      std::printf("ratio level_list / bare SELECT of %s: %.1f (%.2f ms vs %.2f ms)\n", what,
                  list->second / bare->second, list->second, bare->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
