// Measures the page-to-back-end transport in a real web view: a small
// command's round trip, a 16 MiB raw body up and down, and the sizes a
// screenshot travels at: a 512 KiB raw answer, a 512 KiB channel message and
// a 2 MiB upload. The page times the calls; this prints the medians and the
// ratios against references on the same road: a fetch of a small embedded
// asset for the small command, copying 16 MiB inside the page for the large
// bodies. The page's clock is coarse (a single small call reads 0.000 ms),
// so small calls are timed in batches.
#include <fmt/format.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "lib/command_table.h"
#include "shell/gtk_shell.h"
#include "testing/brotli.h"

namespace tessaloom {
namespace {

// The calls run strictly one after the other. Batches of commands and fetches alternate, so both
// meet the same conditions, and the median of 25 batches is the thirteenth in order. The channel
// part throws if its message isn't there once the call has been answered; then "report" is never
// sent and the timeout in main ends the run.
constexpr std::string_view kPage = R"html(<!doctype html><html><body><script nonce="{{nonce}}">
const T = window.__TESSALOOM__;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
(async () => {
  const batch = async (n, f) => { const t = performance.now(); for (let i = 0; i < n; i++) await f(i); return (performance.now() - t) / n; };
  const small = [], asset = [];
  for (let b = 0; b < 25; b++) {
    small.push(await batch(100, (i) => T.invoke('ping', { n: i })));
    asset.push(await batch(100, () => fetch('/small.json').then((r) => r.arrayBuffer())));
  }
  const big = new Uint8Array(16 * 1024 * 1024).fill(7);
  const up = [], down = [], copy = [];
  for (let i = 0; i < 15; i++) { const t = performance.now(); await T.invoke('take', big); up.push(performance.now() - t); }
  for (let i = 0; i < 15; i++) { const t = performance.now(); await T.invoke('give', {}); down.push(performance.now() - t); }
  for (let i = 0; i < 15; i++) { const t = performance.now(); big.slice(); copy.push(performance.now() - t); }
  const answer = [], message = [], upload = [];
  const capture = new Uint8Array(2 * 1024 * 1024).fill(3);
  for (let i = 0; i < 50; i++) { const t = performance.now(); await T.invoke('give_avif', {}); answer.push(performance.now() - t); }
  for (let i = 0; i < 50; i++) {
    let got = null;
    const events = new T.Channel((m) => { got = m; });
    const t = performance.now();
    await T.invoke('send_avif', { events });
    message.push(performance.now() - t);
    if (!got || got.length !== 512 * 1024) throw new Error('the channel message did not arrive');
  }
  for (let i = 0; i < 50; i++) { const t = performance.now(); await T.invoke('take', capture); upload.push(performance.now() - t); }
  await T.invoke('report', { small: median(small), asset: median(asset), up: median(up), down: median(down), copy: median(copy),
                             answer: median(answer), message: median(message), upload: median(upload) });
})();
</script></body></html>)html";

// Kept for the timeout in main, whose C callback can't capture the application.
AppHandle* the_app = nullptr;
// Filled by the "report" command while the loop runs and read by main after it has ended.
Json report;

bool handler(AppHandle& app, CommandRequest request, Responder respond) {
  // Built on the first request and then reused, so the timed calls don't pay for it, apart from
  // the very first.
  static const CommandTable table = [] {
    CommandTable t;
    t.add("ping", [](Call&) -> Result<Answer> { return Answer{Json(true)}; });
    // Answers with just the size of the body, so nearly all the time measured is that of the
    // upload. It serves both the 16 MiB and the 2 MiB bodies.
    t.add("take", [](Call& c) -> Result<Answer> { return Answer{Json(c.request().body.size())}; });
    // 16u << 20 is 16,777,216 bytes, the same size as the page's own array, so the way down can be
    // compared with the way up and with the copy.
    t.add("give", [](Call&) -> Result<Answer> { return Answer{Bytes(16u << 20, 7)}; });
    // 512u << 10 is 524,288 bytes, the same amount that "send_avif" sends through a channel.
    t.add("give_avif", [](Call&) -> Result<Answer> { return Answer{Bytes(512u << 10, 5)}; });
    t.add("send_avif", [](Call& c) -> Result<Answer> {
      // The page passes its channel as the argument "events"; without a usable one the call
      // answers with the error.
      auto events = c.channel("events");
      if (!events) return events.error();
      // Sent before the call is answered, and the size must stay at the 512 × 1024 bytes that the
      // page checks for.
      if (auto sent = c.app().channel_send_bytes(*events, Bytes(512u << 10, 5)); !sent) return sent.error();
      return Answer{Json(true)};
    });
    t.add("report", [](Call& c) -> Result<Answer> {
      // The keys must be the same in the page's report, here and in main. A member that can't be
      // read is left out of the report.
      if (auto r = c.member("small")) report["small"] = *r;
      if (auto r = c.member("asset")) report["asset"] = *r;
      if (auto r = c.member("up")) report["up"] = *r;
      if (auto r = c.member("down")) report["down"] = *r;
      for (const char* key : {"copy", "answer", "message", "upload"}) {
        if (auto r = c.member(key)) report[key] = *r;
      }
      // This is the page's last call, so the loop can end; code 0 tells main that the results came
      // in.
      c.app().exit(0);
      return Answer{};
    });
    return t;
  }();
  return dispatch_with(table, app, std::move(request), std::move(respond));
}

Status bench_setup(AppHandle& app) {
  the_app = &app;
  return {};
}

}  // namespace
}  // namespace tessaloom

int main() {
  using namespace tessaloom;
  // A data folder of its own, named by the process id, keeps runs apart. The variable has to be
  // set before the shell is made.
  const auto data = std::filesystem::temp_directory_path() / fmt::format("tessaloom-ipc-bench-{}", getpid());
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const auto page = testing::brotli_compress(kPage);
  // The page fetches this tiny asset as the reference for "ping", so its content hardly adds to
  // the time.
  const auto small_asset = testing::brotli_compress(R"({"ok":true})");
  const std::vector<EmbeddedAsset> records = {{"/index.html", page}, {"/small.json", small_asset}};
  AssetTable assets;
  assets.assets = records;
  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_command_handler(handler);
  shell->set_setup(bench_setup);
  if (!shell->build(generate_context(assets))) return 1;
  // A script error or a lost answer would leave the loop waiting for a report forever; after 300
  // seconds this ends it with code 1.
  g_timeout_add_seconds(
      300, [](gpointer) -> gboolean { the_app->exit(1); return G_SOURCE_REMOVE; }, nullptr);
  const int code = shell->run_loop();
  std::filesystem::remove_all(data);
  // Checks the report as well as the code, since the loop could end normally without any results.
  if (code != 0 || report.empty()) {
    std::cerr << "the benchmark page didn't report\n";
    std::_Exit(1);
  }
  // The values are the page's medians in milliseconds, for the small command and the asset already
  // divided by the 100 calls of a batch.
  const double small = report["small"].get<double>(), asset = report["asset"].get<double>(),
               up = report["up"].get<double>(), down = report["down"].get<double>(),
               copy = report["copy"].get<double>(), answer = report["answer"].get<double>(),
               message = report["message"].get<double>(), upload = report["upload"].get<double>();
  // 16 MiB are 16.777216 decimal megabytes, and the times are turned into seconds for the rate: 20
  // ms gives 16.777216 / 0.02, or 839 MB/s. The up and down times are also set against the copy
  // inside the page, which crosses no process border.
  std::cout << fmt::format("command round trip (median of 25 batches of 100): {:.3f} ms\n", small)
            << fmt::format("reference, fetching a small embedded asset (the same batches): {:.3f} ms; "
                           "the command is {:.2f}x of it\n",
                           asset, small / asset)
            << fmt::format("16 MiB up (median of 15): {:.1f} ms, {:.0f} MB/s\n", up, 16.777216 / (up / 1000))
            << fmt::format("16 MiB down (median of 15): {:.1f} ms, {:.0f} MB/s\n", down, 16.777216 / (down / 1000))
            << fmt::format("reference, copying 16 MiB in the page: {:.1f} ms; up/down are {:.1f}x and {:.1f}x of it\n",
                           copy, up / copy, down / copy)
            << fmt::format("512 KiB raw answer (median of 50): {:.2f} ms\n", answer)
            << fmt::format("512 KiB channel message with its call (median of 50): {:.2f} ms\n", message)
            << fmt::format("2 MiB upload (median of 50): {:.2f} ms\n", upload);
  // Needed because _Exit ends the process without flushing the stream.
  std::cout.flush();
  std::_Exit(0);
}
