// The screenshot encoder on a 640 × 360 capture-like PNG against avifenc on
// the same file in the same run. avifenc drives the same aom encoder through
// another library, so a wrong setting of ours (effort, HEVC, 12 bits, one
// thread) shows up as a time or size ratio. It is given the work that ours
// does: speed 6, our encoder's four threads (libheif 1.15's default for aom;
// avifenc 0.11 would use one), 8 bits 4:2:0 (its default is 4:4:4),
// quantizers 0 to 63 as libheif leaves them, and the constant-quality level
// libheif derives from quality 80: ((100 − q) × 63 + 50) / 100 = 13, for
// colour and alpha alike. Then the 1280 × 720 path of a real capture, and
// a 64 MiB picture's time and peak memory, measured in a child process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/timing_reporter.h"
#include "screenshot/screenshot_to_avif.h"
#include "testing/picture_samples.h"
#include "testing/scratch_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tessaloom;
using screenshot::screenshot_to_avif;

constexpr int kEncoderThreads = 4;
constexpr const char* kPeakFlag = "--encode-once";

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture {
  Fixture() {
    capture = testing::save_pixels(testing::capture_like_pixels(640, 360), ".png");
    large_capture = testing::save_pixels(testing::capture_like_pixels(1280, 720), ".png");
    write_file(folder / "capture.png", capture);
  }
  testing::ScratchFolder folder{"tessaloom-screenshot-bench"};
  Bytes capture;
  Bytes large_capture;
  std::size_t ours_size = 0;
  std::size_t avifenc_size = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct ChildRun {
  int status = -1;
  double seconds = 0;
  long peak_kib = 0;
};

ChildRun run_child(const std::vector<std::string>& args, bool quiet) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("couldn't start ") + args[0]);
  ChildRun run;
  struct rusage usage {};
  wait4(pid, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  return run;
}

void BM_ScreenshotToAvif(benchmark::State& state) {
  auto& f = fixture();
  const Bytes& png = state.range(0) == 640 ? f.capture : f.large_capture;
  for (auto _ : state) {
    auto avif = screenshot_to_avif(png);
    if (!avif) {
      state.SkipWithError(avif.error().text.c_str());
      break;
    }
    if (state.range(0) == 640) f.ours_size = avif->size();
    benchmark::DoNotOptimize(avif);
  }
}

void BM_Avifenc(benchmark::State& state) {
  auto& f = fixture();
  const std::string out = (f.folder / "avifenc.avif").string();
  const std::vector<std::string> args = {"avifenc", "-s", "6", "-j", std::to_string(kEncoderThreads), "-d", "8",
                                         "-y", "420", "--min", "0", "--max", "63", "--minalpha", "0", "--maxalpha",
                                         "63", "-a", "end-usage=q", "-a", "cq-level=13",
                                         (f.folder / "capture.png").string(), out};
  for (auto _ : state) {
    const ChildRun run = run_child(args, true);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("avifenc failed (is libavif-bin installed?)");
      break;
    }
  }
  f.avifenc_size = fs::exists(out) ? fs::file_size(out) : 0;
}

BENCHMARK(BM_ScreenshotToAvif)->Arg(640)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Avifenc)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public bench::TimingReporter {
 public:
  explicit RatioReporter(std::string self) : self_(std::move(self)) {}

  void Finalize() override {
    ConsoleReporter::Finalize();
    auto& f = fixture();
    const auto ours = times_.find("BM_ScreenshotToAvif/640");
    const auto reference = times_.find("BM_Avifenc");
    if (ours != times_.end() && reference != times_.end() && reference->second > 0) {
      std::printf("640 x 360 capture: ours %.1f ms, avifenc %.1f ms, time ratio %.2f\n", ours->second,
                  reference->second, ours->second / reference->second);
    }
    if (f.avifenc_size > 0) {
      std::printf("640 x 360 capture: ours %zu bytes, avifenc %zu bytes, size ratio %.2f\n", f.ours_size,
                  f.avifenc_size, static_cast<double>(f.ours_size) / static_cast<double>(f.avifenc_size));
    }
    const auto large = times_.find("BM_ScreenshotToAvif/1280");
    if (large != times_.end()) std::printf("1280 x 720 capture to 640 x 360: %.1f ms\n", large->second);
    report_large_picture();
  }

 private:
  // Noise barely compresses, so a PNG of 4700 × 4700 noise is just under
  // the 64 MiB that is looked at.
  void report_large_picture() {
    auto& f = fixture();
    const fs::path picture = f.folder / "large.png";
    write_file(picture, testing::save_pixels(testing::noise_pixels(4700, 4700, 3), ".png[compression=1]"));
    const auto size = fs::file_size(picture);
    const ChildRun run = run_child({self_, kPeakFlag, picture.string()}, false);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      std::printf("the %.1f MiB picture failed\n", static_cast<double>(size) / (1 << 20));
      return;
    }
    std::printf("%.1f MiB picture (4700 x 4700): %.2f s, peak RSS %.0f MiB\n", static_cast<double>(size) / (1 << 20),
                run.seconds, static_cast<double>(run.peak_kib) / 1024);
  }

  std::string self_;
};

// The child of the large-picture run: one encoding and nothing else, so its
// peak memory is the encoding's.
int encode_once(const char* path) {
  const Bytes bytes = read_file(path);
  auto avif = screenshot_to_avif(bytes);
  if (!avif) {
    std::fprintf(stderr, "%s\n", avif.error().text.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], kPeakFlag) == 0) return encode_once(argv[2]);
  RatioReporter reporter(fs::canonical("/proc/self/exe").string());
  return bench::run_benchmarks(argc, argv, reporter);
}
