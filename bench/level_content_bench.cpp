// Reading and validating the largest level (99 x 99 cells, 37 slabs, objects
// of every layer; with and without the largest screenshot, argument 1 and 0)
// against nlohmann's plain parse of the same text into a document. The ratio
// at the end is ours over theirs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/timing_reporter.h"
#include "common/json.h"
#include "levels/content_read.h"
#include "levels/content_write.h"
#include "levels/parse_level_content.h"
#include "levels/validation.h"
#include "testing/level_samples.h"

namespace {

using namespace tessaloom;

// Builds the two level texts once, on the first call for either, and lends them by reference to
// the benchmarks, which take their input ahead of the timed loops. Parsing, reading, validating,
// serializing, probing and the nlohmann parse are each timed for both texts. The reporter then
// looks up two of the collected times by benchmark name and divides them, so the names registered
// at the bottom and those it searches for have to agree.
const std::string& level_text(bool with_screenshot) {
  static const std::string with = levels::serialize_level_content(testing::maximum_level(true));
  static const std::string without = levels::serialize_level_content(testing::maximum_level(false));
  return with_screenshot ? with : without;
}

// Called after the loop, when iterations() holds the full count: 10 passes over a text of
// 2,000,000 bytes report 20,000,000, which the library turns into a rate.
void set_bytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseLevelContent(benchmark::State& state) {
  const std::string& text = level_text(state.range(0) != 0);
  for (auto _ : state) {
    auto content = levels::parse_level_content(text);
    if (!content) state.SkipWithError(content.error().text.c_str());
    // Keeps the compiler from dropping work whose result nobody uses. The result dies at the end
    // of each pass, so freeing it is timed too.
    benchmark::DoNotOptimize(content);
  }
  set_bytes(state, text);
}

void BM_ReadLevelContent(benchmark::State& state) {
  const std::string& text = level_text(state.range(0) != 0);
  for (auto _ : state) {
    auto content = levels::read_level_content(text);
    benchmark::DoNotOptimize(content);
  }
  set_bytes(state, text);
}

void BM_ValidateLevelContent(benchmark::State& state) {
  // Read once, outside the loop, so only validation is timed. The content is held by value because
  // the result it comes from is a temporary.
  const auto content = *levels::read_level_content(level_text(state.range(0) != 0));
  for (auto _ : state) {
    auto valid = levels::validate_level_content(content);
    benchmark::DoNotOptimize(valid);
  }
}

void BM_SerializeLevelContent(benchmark::State& state) {
  const auto content = *levels::read_level_content(level_text(state.range(0) != 0));
  for (auto _ : state) {
    auto text = levels::serialize_level_content(content);
    benchmark::DoNotOptimize(text);
  }
}

// The first pass of a text that is not format 2, or that fails.
void BM_FormatProbe(benchmark::State& state) {
  const std::string& text = level_text(state.range(0) != 0);
  for (auto _ : state) {
    auto format = levels::read_format_probe(text);
    benchmark::DoNotOptimize(format);
  }
  set_bytes(state, text);
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = level_text(state.range(0) != 0);
  for (auto _ : state) {
    // Builds the whole document tree, with no level rules applied, and throws on malformed text.
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  set_bytes(state, text);
}

// Each Arg becomes a suffix of the name, as in BM_ParseLevelContent/1, which is the key Finalize
// searches for. The reporter labels its times ms, so this benchmark and the nlohmann one keep the
// same unit.
BENCHMARK(BM_ParseLevelContent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLevelContent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateLevelContent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerializeLevelContent)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatProbe)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The ratios against nlohmann's plain parse, after the table.
class RatioReporter : public tessaloom::bench::TimingReporter {
 public:

  // Runs after the last benchmark, once the times of both sides are in.
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* args : {"1", "0"}) {
      const auto ours = times_.find(std::string("BM_ParseLevelContent/") + args);
      const auto theirs = times_.find(std::string("BM_NlohmannParse/") + args);
      // A filter on the command line can leave out either side; that pair is then passed over, and
      // a zero reference time never becomes a divisor.
      if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) continue;
      // Ours over theirs: 30 ms against 20 ms prints 1.50, so above 1 means slower than the plain
      // parse.
      std::printf("ratio parse_level_content / nlohmann parse (%s screenshot, %zu bytes): %.2f (%.2f ms vs %.2f ms)\n",
                  args[0] == '1' ? "with" : "without", level_text(args[0] == '1').size(),
                  ours->second / theirs->second, ours->second, theirs->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
