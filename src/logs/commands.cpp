#include "logs/commands.h"

#include <fmt/format.h>

#include <chrono>

#include "lib/command_table.h"
#include "logs/log.h"
#include "logs/page_log.h"
#include "logs/zip_logs.h"

namespace tessaloom::logs {
namespace {

constexpr std::string_view kTarget = "tessaloom_lib::logs";

Result<Answer> log_page(Call& call) {
  auto window = call.window();
  if (!window) return window.error();
  auto level = call.text("level");
  if (!level) return level.error();
  auto message = call.text("message");
  if (!message) return message.error();
  write_page_log(*window, *level, *message);
  return Answer{};
}

// The page only ever learns "logs_save_failed"; the reason goes to the log.
Result<Answer> save_failed(std::string_view reason) {
  error(kTarget, fmt::format("couldn't save the logs: {}", reason));
  return tessaloom::error("logs_save_failed");
}

// Runs on the blocking pool, so it may wait for the dialog and write the
// archive in place.
Result<Answer> logs_save(Call& call) {
  auto window = call.window();
  if (!window) return window.error();
  auto title = call.text("title");
  if (!title) return title.error();
  AppHandle& app = call.app();

  auto picked = app.dialogs().pick_folder(FolderDialog{*window, *title});
  if (!picked) return save_failed(picked.error().text);
  const auto& folder = *picked;
  if (!folder) return Answer{};
  auto log_dir = app.log_dir();
  if (!log_dir) return save_failed(log_dir.error().text);

  // Lines are written straight to the file, so this one is in it before the
  // files are read.
  info(kTarget, "saving the logs");
  auto saved = zip_logs(*log_dir, *folder, std::chrono::system_clock::now());
  if (!saved) return save_failed(saved.error().text);
  info(kTarget, fmt::format("saved the logs as {}", *saved));
  return Answer{Json(*saved)};
}

}  // namespace

void add_log_commands(CommandTable& table) {
  table.add_window_task("log_page", log_page);
  table.add_task("logs_save", logs_save);
}

}  // namespace tessaloom::logs
