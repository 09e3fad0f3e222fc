/*
 * Joins the parts of the log: start_logging opens the LogFile and installs an output that formats
 * each line and hands it to that file, and stop_logging takes it out again. A mutex guards the
 * started flag, so one log at most runs at a time. log_plugin gathers the folder and the home path
 * and turns each failure into a message.
 */
#include "logs/logging.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "lib/app_handle.h"
#include "logs/line_format.h"
#include "logs/log.h"
#include "logs/log_file.h"
#include "logs/utf8_text.h"

namespace tessaloom::logs {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib::logs";

std::mutex started_mutex;
bool started = false;

}  // namespace

std::optional<std::string> profile_path_from_home(const char* home) {
  if (!home) return std::nullopt;
  std::string path(home);
  if (!is_valid_utf8(path)) return std::nullopt;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Checked after trimming: "/ab/" becomes "/ab", 3 bytes, and is not hidden.
  if (path.size() <= 3) return std::nullopt;
  return path;
}

Status start_logging(LoggingSetup setup) {
  std::lock_guard lock(started_mutex);
  if (started) return tessaloom::error("a logger is installed already");
  LogFileOptions options;
  options.folder = setup.log_dir;
  options.clock = setup.clock;
  auto file = LogFile::open(std::move(options));
  if (!file) return file.error();
  // std::function needs a callable that can be copied, which a captured unique_ptr would prevent.
  std::shared_ptr<LogFile> output = std::move(*file);
  install_output([output, profile = std::move(setup.profile_path), clock = std::move(setup.clock)](
                     Level level, std::string_view target, std::string_view message) {
    output->write_line(format_log_line(level, target, message, clock(), profile));
  });
  // Set last, so a failed start can be tried again.
  started = true;
  return {};
}

void stop_logging() {
  std::lock_guard lock(started_mutex);
  if (!started) return;
  // The output holds the last reference to the LogFile, so dropping it closes the file once any
  // running write has ended.
  install_output(nullptr);
  started = false;
}

void log_plugin(AppHandle& app) {
  const auto failed = [](const std::string& why) {
    const std::string message = fmt::format("couldn't keep the log in its folder: {}", why);
    // When no log could be started this line reaches no file; say it where
    // someone starting the program from a terminal sees it.
    fmt::print(stderr, "tessaloom: {}\n", message);
    // If the failure was a log already running, the line lands in that log.
    error(kTarget, message);
  };
  auto dir = app.log_dir();
  if (!dir) return failed(dir.error().text);
  LoggingSetup setup;
  setup.log_dir = *dir;
  setup.profile_path = profile_path_from_home(std::getenv("HOME"));
  if (auto startup = start_logging(std::move(setup)); !startup) failed(startup.error().text);
}

void log_start_line(std::string_view product, std::string_view version) {
  info("tessaloom_lib", fmt::format("{} {} started", product, version));
}

}  // namespace tessaloom::logs
