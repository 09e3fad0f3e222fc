// Installing a 64 MiB update from the fake web service on loopback: the
// download written beside the target with a message per piece and the
// signature checked as the pieces arrive, against `curl -o` of the same file
// followed by `minisign -V`. The ratio at the end is ours over theirs; the
// messages sent per install are printed with it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "bench/timing_reporter.h"
#include "common/base64.h"
#include "session_store/states.h"
#include "testing/fake_app.h"
#include "testing/fake_web_service.h"
#include "testing/loopback_http.h"
#include "testing/minisign_keys.h"
#include "testing/scratch_folder.h"
#include "update/install.h"

namespace {

using namespace tessaloom;

constexpr std::size_t kSize = 64u << 20;

// Both benchmarks fetch the same signed file from the same service. The folder is declared first
// and so destroyed last, after the service that serves a file from it.
struct Fixture {
  testing::ScratchFolder folder{"tessaloom-update-bench"};
  std::unique_ptr<testing::FakeWebService> service;
  testing::MinisignKeys keys;
  std::filesystem::path build, target, signature_file, pub_file;
  update::Update offered;
  update::UpdateSettings settings;

  Fixture() {
    auto started = testing::FakeWebService::start();
    if (!started) throw std::runtime_error(started.error().text);
    service = std::move(*started);
    keys = testing::make_minisign_keys(folder.path());
    pub_file = folder / "test.pub";
    // An executable's header, then bytes up to 64 MiB.
    build = folder / "build";
    {
      std::ifstream in("/bin/true", std::ios::binary);
      std::string head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Pads the program with a filler byte to exactly 64 MiB, or 67,108,864 bytes.
      head.resize(kSize, '\x5a');
      // The stream is a temporary, closed at the end of this statement, so the file is complete on
      // disk before it is signed below.
      std::ofstream(build, std::ios::binary) << head;
    }
    offered.version = "0.1.2";
    offered.url = service->url() + "/__fake/download/build";
    offered.signature = testing::minisign_signature(keys, build, "version:0.1.2");
    signature_file = build.string() + ".minisig";
    // Maps the name build, the last part of the offered URL, to the file and serves it in 1 MiB
    // pieces, 64 to a download.
    auto reply = testing::http_request(
        "POST", service->url() + "/__fake/config", {{"Content-Type", "application/json"}},
        Json{{"downloads", {{"build", {{"path", build.string()}, {"pieceSize", 1 << 20}}}}}}.dump());
    if (!reply || reply->status != 204) throw std::runtime_error("the fake didn't take its config");
    target = folder / "tessaloom";
    settings.pubkey = keys.public_base64;
    settings.loopback_http = true;
    settings.target = target;
    // Hands back a restarter that does nothing and reports success, so no program is restarted
    // during the benchmark.
    settings.start_restarter = [](const std::filesystem::path&) -> Result<update::Restarter> {
      return update::Restarter{[]() -> Status { return {}; }};
    };
  }
  // Puts a small program at the target again, so each install replaces the same thing rather than
  // the 64 MiB file of the previous one.
  void fresh_target() const { std::filesystem::copy_file("/bin/true", target, std::filesystem::copy_options::overwrite_existing); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Kept outside the benchmark because the reporter prints it after the runs. It holds the count
// from the last install.
std::size_t messages_per_install = 0;

void BM_UpdateInstall(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    f.fresh_target();
    testing::FakeApp app;
    update::UpdateDownload download;
    state.ResumeTiming();
    // The result is set when the install failed, the opposite of the results checked in the
    // fixture.
    auto failure = update::install_update(app, f.settings, f.offered, Channel{"main", 1}, download);
    if (failure) state.SkipWithError(failure->text.c_str());
    state.PauseTiming();
    messages_per_install = app.channel_messages().size();
    // The clock has to be running when an iteration ends, since the next one begins by pausing it.
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void BM_CurlThenMinisign(benchmark::State& state) {
  auto& f = fixture();
  const auto out = f.folder / "curl-out";
  // With -f curl fails on an HTTP error, and && then skips minisign, so either failure reaches the
  // check in the loop. The time includes starting the shell and both programs.
  const std::string command = "curl -s -f -o '" + out.string() + "' '" + f.offered.url + "' && minisign -V -q -P '" +
                              [&] {
                                // The key's second line is what -P takes.
                                auto text = base64_decode(f.keys.public_base64);
                                std::string s(text->begin(), text->end());
                                // Takes the text between the first and second newline. For
                                // "comment\nKEY\n" start is 8, the next newline is at 11, and the
                                // three characters KEY are returned.
                                auto start = s.find('\n') + 1;
                                return s.substr(start, s.find('\n', start) - start);
                              }() +
                              "' -x '" + f.signature_file.string() + "' -m '" + out.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl or minisign failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// Wall time is compared because the reference's work happens in child processes, which this
// process's CPU time leaves out.
BENCHMARK(BM_UpdateInstall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlThenMinisign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

class Reporter : public bench::TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    // The table shows these names with the iteration count and real_time appended, but the map's
    // keys leave those out, so the plain function name finds them.
    auto ours = times_.find("BM_UpdateInstall");
    auto theirs = times_.find("BM_CurlThenMinisign");
    // Without both times there is no ratio, as when a filter leaves one out. Otherwise 300 ms
    // against 200 ms prints 1.50, and below 1 the install is the faster.
    if (ours == times_.end() || theirs == times_.end() || theirs->second <= 0) return;
    std::printf("install over curl -o + minisign -V: %.2f\nmessages sent per install: %zu\n",
                ours->second / theirs->second, messages_per_install);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Reporter reporter;
  return tessaloom::bench::run_benchmarks(argc, argv, reporter);
}
