// The levels database on a real file: listing 200 of the largest levels,
// each with its own screenshot, against a bare SELECT of the same rows. The
// first listing extracts every screenshot from the content and hashes it;
// a following one, from a page that knows the keys, finds them held. And
// saving the largest level with a 100-step history, against the same writes
// done as bare SQL statements. The ratios at the end are each one's time
// over its reference's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/timing_reporter.h"
#include "levels/content_write.h"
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

// 0: the first listing, no key held and none known to the caller; 1: a
// following one, every key held and known.
void BM_LevelList(benchmark::State& state) {
  auto& fixture = list_fixture();
  levels::Levels& levels = *fixture.db.levels;
  const bool following = state.range(0) != 0;
  std::vector<std::string> known;
  if (following) {
    // Held in a variable: a range-for over `*` of the temporary result would
    // read rows already freed.
    const auto first = levels::list_levels(levels, {});
    for (const auto& row : *first) known.push_back(*row.screenshot_key);
  }
  for (auto _ : state) {
    if (!following) {
      state.PauseTiming();
      levels.screenshot_keys.clear();
      state.ResumeTiming();
    }
    auto rows = levels::list_levels(levels, known);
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

levels::HistoryChanges hundred_steps() {
  std::vector<Json> states;
  for (int i = 0; i < kHistorySteps; ++i) {
    Json cells = Json::array();
    for (int c = 0; c < 12; ++c) cells.push_back(Json::array({i % 99, c, "m"}));
    states.push_back(Json{{"kind", "paint"}, {"cells", std::move(cells)}, {"slab", i % 37}});
  }
  return testing::history_of(0, states);
}

void BM_LevelSave(benchmark::State& state) {
  testing::LevelsFixture db;
  const levels::LevelContent level = testing::maximum_level(true);
  const levels::HistoryChanges history = hundred_steps();
  const bool with_history = state.range(0) != 0;
  for (auto _ : state) {
    auto saved = levels::save_level(*db.levels, level, with_history ? std::optional(history) : std::nullopt);
    if (!saved) state.SkipWithError(saved.error().text.c_str());
    benchmark::DoNotOptimize(saved);
  }
}

// What a save with the history writes, as bare statements with the texts
// made beforehand: the level's upsert and the history steps' upserts in one
// write transaction. No validation, no JSON writing.
void BM_BareUpsert(benchmark::State& state) {
  testing::LevelsFixture db;
  const levels::LevelContent level = testing::maximum_level(true);
  const std::string content = levels::serialize_level_content(level);
  const levels::HistoryChanges history = hundred_steps();
  std::vector<std::string> states;
  for (const auto& step : history.write) states.push_back(step.state.dump());
  auto& connection = *db.levels->connection;
  const auto run = [&](std::string_view sql, auto&& bind) {
    auto statement = connection.cached(sql);
    if (!statement || !bind(*statement) || !statement->run()) throw std::runtime_error("the bare upsert failed");
  };
  for (auto _ : state) {
    run("BEGIN IMMEDIATE", [](auto&) { return true; });
    run(R"sql(
INSERT INTO levels (id, content, name, columns, "rows") VALUES (?1, ?2, ?3, ?4, ?5)
ON CONFLICT (id) DO UPDATE SET
  content = excluded.content, name = excluded.name, columns = excluded.columns, "rows" = excluded."rows",
  updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
RETURNING created_at, updated_at)sql",
        [&](sqlite::Statement& s) {
          return s.bind(1, level.id) && s.bind(2, content) && s.bind(3, level.name) &&
                 s.bind(4, std::int64_t{level.size.columns}) && s.bind(5, std::int64_t{level.size.rows});
        });
    for (std::size_t i = 0; i < states.size(); ++i) {
      run(R"sql(
INSERT INTO level_history (level_id, step, state) VALUES (?1, ?2, ?3)
ON CONFLICT (level_id, step) DO UPDATE SET state = excluded.state)sql",
          [&](sqlite::Statement& s) {
            return s.bind(1, level.id) && s.bind(2, history.write[i].step) && s.bind(3, states[i]);
          });
    }
    run("COMMIT", [](auto&) { return true; });
  }
}

BENCHMARK(BM_LevelList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareUpsert)->Unit(benchmark::kMillisecond);

// The ratios against a bare SELECT, after the table.
class RatioReporter : public tessaloom::bench::TimingReporter {
 public:

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto ratio = [&](const char* what, const std::string& run, const std::string& reference) {
      const auto a = times_.find(run);
      const auto b = times_.find(reference);
      if (a == times_.end() || b == times_.end() || b->second <= 0) return;
      std::printf("ratio %s: %.2f (%.2f ms vs %.2f ms)\n", what, a->second / b->second, a->second, b->second);
    };
    if (times_.count("BM_LevelList/0")) {
      std::printf("%d levels, %.1f MB of content\n", kListedLevels,
                  static_cast<double>(list_fixture().content_bytes) / 1e6);
    }
    ratio("first level_list / bare SELECT of the listed columns", "BM_LevelList/0", "BM_BareSelect/0");
    ratio("first level_list / bare SELECT of the columns and content", "BM_LevelList/0", "BM_BareSelect/1");
    ratio("following level_list / bare SELECT of the listed columns", "BM_LevelList/1", "BM_BareSelect/0");
    ratio("level_save with 100 steps / bare upsert of the same rows", "BM_LevelSave/1", "BM_BareUpsert");
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
