// The cost of one log line: a page's line through the level mapping, the
// cut, redaction, formatting and the rotating file output, compared with a
// bare write(2) of an already formatted line of the same length to a file.
// A page that logs 10,000 lines a second spends this times 10,000 of each
// second on a pool thread; the main loop never waits on the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/timing_reporter.h"
#include "logs/line_format.h"
#include "logs/log.h"
#include "logs/logging.h"
#include "logs/page_log.h"

namespace {

namespace fs = std::filesystem;
using namespace tessaloom;

const std::string kProfile = "/home/ann";
const std::string kShort =
    "Couldn't load the level list. HttpErrorResponse: Http failure response for "
    "tessaloom://localhost/api?token=abc123&x=1: 0 Unknown Error at /home/ann/.local/share/x";
const std::string kLong(6000, 'x');  // cut to 4000 characters

fs::path bench_folder() {
  std::string pattern = (fs::temp_directory_path() / "tessaloom-log-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

void page_line_to_file(benchmark::State& state, const std::string& message) {
  const fs::path folder = bench_folder();
  logs::LoggingSetup setup;
  setup.log_dir = folder;
  setup.profile_path = kProfile;
  if (!logs::start_logging(setup)) {
    state.SkipWithError("couldn't start logging");
    return;
  }
  for (auto _ : state) logs::write_page_log("level-editor-1", "error", message);
  state.SetItemsProcessed(state.iterations());
  logs::stop_logging();
  fs::remove_all(folder);
}

void raw_write(benchmark::State& state, const std::string& message) {
  const fs::path folder = bench_folder();
  const std::string line = logs::format_log_line(logs::Level::error, "page", logs::page_log_message("main", message),
                                                 std::chrono::system_clock::now(), kProfile) +
                           "\n";
  const fs::path file = folder / "raw.log";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  std::size_t size = 0;
  for (auto _ : state) {
    if (::write(fd, line.data(), line.size()) < 0) state.SkipWithError("write failed");
    // Start over at the same size as the log does, so the file stays small.
    if ((size += line.size()) > 1'000'000) {
      ::ftruncate(fd, 0);
      size = 0;
    }
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations());
  fs::remove_all(folder);
}

void format_only(benchmark::State& state, const std::string& message) {
  const std::optional<std::string> profile = kProfile;
  for (auto _ : state) {
    auto line = logs::format_log_line(logs::Level::error, "page", logs::page_log_message("main", message),
                                      std::chrono::system_clock::now(), profile);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(page_line_to_file, short_line, kShort);
BENCHMARK_CAPTURE(raw_write, short_line, kShort);
BENCHMARK_CAPTURE(format_only, short_line, kShort);
BENCHMARK_CAPTURE(page_line_to_file, cut_line, kLong);
BENCHMARK_CAPTURE(raw_write, cut_line, kLong);
BENCHMARK_CAPTURE(format_only, cut_line, kLong);

// Prints, after the table, how a log line compares with the bare write and
// what share of a second 10,000 lines take.
class RatioReporter : public tessaloom::bench::TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* kind : {"short_line", "cut_line"}) {
      const double log = times_[std::string("page_line_to_file/") + kind];
      const double raw = times_[std::string("raw_write/") + kind];
      if (log <= 0 || raw <= 0) continue;
      std::printf("%s: a log line costs %.2fx a bare write; 10,000 lines take %.1f ms of a second\n", kind,
                  log / raw, log * 10'000 / 1e6);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
