// Measures what one more editor window costs in real web views: the time
// from `open_level_editor` to the editor document's load, against the main
// window's own start-to-first-paint as the reference, and the memory the
// window adds (PSS over the application's processes), each the median of a
// few openings.
#include <fmt/format.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "level_editor/commands.h"
#include "level_editor/windows.h"
#include "levels/database.h"
#include "lib/command_table.h"
#include "shell/gtk_shell.h"
#include "testing/brotli.h"

namespace tessaloom {
namespace {

using Clock = std::chrono::steady_clock;
// Being odd, this gives the median a true middle: the fourth of seven sorted values.
constexpr int kRounds = 7;

// The main page reports its first paint, then opens editors one after the
// other; each editor page reports its load.
constexpr std::string_view kPage = R"html(<!doctype html><html><body style="background:#202830">
<script nonce="{{nonce}}">
const T = window.__TESSALOOM__;
if (T.label === 'main') {
  T.listen('next', () => T.invoke('open_level_editor', { levelId: null, newLevelName: 'Bench', background: [32, 40, 48], theme: null }))
    .then(() => requestAnimationFrame(() => requestAnimationFrame(() => T.invoke('main_painted', {}))));
} else {
  window.addEventListener('load', () => T.invoke('editor_loaded', {}));
}
</script></body></html>)html";

// Shared by the command handlers, the timers and main. The timers are plain C callbacks that can't
// capture anything, so they reach the application through this too.
struct Run {
  AppHandle* app = nullptr;
  Clock::time_point started;
  double first_paint_ms = 0;
  Clock::time_point opened;
  std::vector<double> open_ms;
  std::vector<double> window_kib;
  double pss_before_kib = 0;
  bool failed = false;
} bench;

// PSS of this process and every process below it, in KiB.
double pss_kib() {
  // The list grows while it is walked: each pass appends the children of one process, and later
  // passes look for theirs, until no process is left to visit.
  std::vector<pid_t> ours{getpid()};
  for (std::size_t i = 0; i < ours.size(); ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      // The process name stands in parentheses and may itself hold spaces or a closing one, so
      // only the last one ends it. In "42 (a) b) S 7" the rest after it reads as state S, parent
      // 7.
      const auto close = line.rfind(')');
      // A process that ended since the folder was listed gives an empty line and is passed over.
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == ours[i]) ours.push_back(static_cast<pid_t>(std::stol(name)));
    }
  }
  double total = 0;
  for (pid_t pid : ours) {
    // PSS divides shared pages among the processes that use them, so the sum doesn't count them
    // twice. A file that can't be read adds nothing.
    std::ifstream rollup(fmt::format("/proc/{}/smaps_rollup", pid));
    std::string key;
    double kib = 0;
    std::string unit;
    while (rollup >> key) {
      // Compares the whole word, so lines such as "Pss_Anon:" don't match.
      if (key == "Pss:") {
        rollup >> kib >> unit;
        total += kib;
        break;
      }
      rollup.ignore(1 << 12, '\n');
    }
  }
  return total;
}

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Lets the windows that closed go before the next measure.
void next_round(AppHandle& app) {
  // Starts one opening: after the pause it takes the memory baseline and sends the main page
  // "next", on which the page invokes open_level_editor.
  g_timeout_add(
      1500,
      [](gpointer) -> gboolean {
        // The baseline comes before the clock starts, because walking /proc takes time that would
        // otherwise count as opening the window.
        bench.pss_before_kib = pss_kib();
        bench.opened = Clock::now();
        (void)bench.app->emit_to("main", "next", nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  (void)app;
}

bool handler(AppHandle& app, CommandRequest request, Responder respond) {
  // Built on the first request and kept for the later ones. The real editor commands go in beside
  // the two that just report.
  static const CommandTable table = [] {
    CommandTable t;
    add_level_editor_commands(t);
    // The page calls this after its "next" listener is registered and two animation frames have
    // passed, so the first round can't send the event too early.
    t.add("main_painted", [](Call& c) -> Result<Answer> {
      bench.first_paint_ms = ms_since(bench.started);
      next_round(c.app());
      return Answer{};
    });
    t.add("editor_loaded", [](Call& c) -> Result<Answer> {
      // The time is taken first, before any other work of this handler.
      bench.open_ms.push_back(ms_since(bench.opened));
      const std::string label = c.request().window_label;
      // The page has loaded but its process is still settling; measure a
      // moment later, then close it.
      auto* copy = new std::string(label);
      // The label travels as a heap copy because this handler has returned by the time the timer
      // fires; the callback's unique_ptr takes it over and frees it.
      g_timeout_add(
          1000,
          [](gpointer data) -> gboolean {
            std::unique_ptr<std::string> label(static_cast<std::string*>(data));
            bench.window_kib.push_back(pss_kib() - bench.pss_before_kib);
            (void)bench.app->destroy_window(*label);
            // One time is added per opening, so the seventh ends the loop with code 0 and the
            // earlier ones each start another round.
            if (static_cast<int>(bench.open_ms.size()) < kRounds) {
              next_round(*bench.app);
            } else {
              bench.app->exit(0);
            }
            return G_SOURCE_REMOVE;
          },
          copy);
      return Answer{};
    });
    return t;
  }();
  return dispatch_with(table, app, std::move(request), std::move(respond));
}

Status bench_setup(AppHandle& app) {
  bench.app = &app;
  app.states().manage(std::make_shared<EditorWindows>());
  app.states().manage(std::make_shared<levels::Levels>());
  return {};
}

// Takes a copy, so sorting leaves the caller's values in order. An even count gives the upper of
// the two middle values, the third of four, and an empty list gives 0.
double median(std::vector<double> xs) {
  std::sort(xs.begin(), xs.end());
  return xs.empty() ? 0 : xs[xs.size() / 2];
}

}  // namespace
}  // namespace tessaloom

int main() {
  using namespace tessaloom;
  const auto data = std::filesystem::temp_directory_path() / fmt::format("tessaloom-editor-bench-{}", getpid());
  // Set before the shell is made, so that the run's data goes to its own folder, which is removed
  // at the end.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const auto page = testing::brotli_compress(kPage);
  const std::vector<EmbeddedAsset> records = {{"/index.html", page}};
  AssetTable assets;
  assets.assets = records;
  assets.page_hashes["/index.html"] = {};
  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_command_handler(handler);
  shell->set_setup(bench_setup);
  if (!shell->build(generate_context(assets))) return 1;
  // Ends the run with code 1 after five minutes if the pages never finish reporting.
  g_timeout_add_seconds(
      300, [](gpointer) -> gboolean { bench.app->exit(1); return G_SOURCE_REMOVE; }, nullptr);
  // Started after the build, so the reference covers the time from entering the loop to the first
  // paint.
  bench.started = Clock::now();
  const int code = shell->run_loop();
  std::filesystem::remove_all(data);
  if (code != 0 || bench.open_ms.empty()) {
    std::cerr << "the benchmark pages didn't report\n";
    std::_Exit(1);
  }
  // At least one editor has opened here, and editors open only after main_painted, so the
  // reference that is divided by has been set.
  const double open = median(bench.open_ms);
  std::cout << fmt::format("main window, start to first paint (reference): {:.0f} ms\n", bench.first_paint_ms)
            << fmt::format("editor window, open_level_editor to its document's load (median of {}): {:.0f} ms, "
                           "{:.2f}x the reference\n",
                           bench.open_ms.size(), open, open / bench.first_paint_ms)
            << fmt::format("memory of one more window, PSS over the app's processes (median of {}): {:.0f} MiB\n",
                           bench.window_kib.size(), median(bench.window_kib) / 1024);
  // _Exit runs no destructors and flushes no streams, so the results have to be written out first.
  std::cout.flush();
  std::_Exit(0);
}
