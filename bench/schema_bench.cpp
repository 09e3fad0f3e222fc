// read_game_schema on a synthetic 40 MB executable with about 5,000 structs,
// against sha256sum of the same file: reading the type table should cost a
// small multiple of hashing the bytes once.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/schema/game_schema.h"
#include "testing/game_exe_sample.h"

namespace {

constexpr std::size_t kStructs = 5000;
constexpr std::size_t kFileBytes = 40u << 20;

// Holds the same executable twice: in memory for read_game_schema and on disk for sha256sum.
struct SyntheticExe {
  std::vector<std::uint8_t> bytes = tessaloom::testing::large_game_exe(kStructs, kFileBytes);
  // The process id keeps two runs at the same time from sharing a file.
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("schema-bench-" + std::to_string(::getpid()) + ".exe");
  SyntheticExe() {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // sha256sum can open the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~SyntheticExe() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

SyntheticExe& exe() {
  static SyntheticExe e;
  return e;
}

// Returns the fastest round, since other load on the machine can only add time. The start value
// just has to exceed a real time, and rounds must be at least 1 for a meaningful result.
double seconds_of(auto&& run, int rounds) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void BM_ReadGameSchema(benchmark::State& state) {
  // Fetched before the loop, so the first call's building and writing of the file isn't timed.
  const auto& bytes = exe().bytes;
  for (auto _ : state) {
    auto schema = tessaloom::game::read_game_schema(bytes, "bench");
    if (!schema) state.SkipWithError(schema.error().text.c_str());
    benchmark::DoNotOptimize(schema);
  }
  // Lets the library print a throughput that can be set beside that of BM_Sha256sum.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadGameSchema)->Unit(benchmark::kMillisecond);

void BM_Sha256sum(benchmark::State& state) {
  const std::string command = "sha256sum '" + exe().path.string() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * exe().bytes.size()));
}
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // An untimed read, just for the struct count in the output; if it fails, the count is printed as
  // 0.
  const auto schema = tessaloom::game::read_game_schema(exe().bytes, "bench");
  const std::string command = "sha256sum '" + exe().path.string() + "' > /dev/null";
  // Both sides are timed again here, best of three, so the ratio doesn't depend on which
  // benchmarks were selected. The hash time includes starting a shell and sha256sum.
  const double read = seconds_of([&] { (void)tessaloom::game::read_game_schema(exe().bytes, "bench"); }, 3);
  const double hash = seconds_of([&] { (void)std::system(command.c_str()); }, 3);
  std::printf("file %zu bytes, %zu structs; read_game_schema %.1f ms, sha256sum %.1f ms, ratio %.2f\n",
              exe().bytes.size(), schema ? (*schema)["structs"].size() : 0, read * 1e3, hash * 1e3,
              read / hash);
  benchmark::Shutdown();
  return 0;
}
