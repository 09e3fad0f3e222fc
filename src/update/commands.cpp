/*
 * Puts the update check and the install behind two commands that work in turn. The check leaves
 * what it found in the shared PendingUpdate, under its mutex, and the install takes its copy from
 * there, so an install before a check that found something ends in `no_update`. The install holds
 * the game before it hands over to `install_update`, and keeps it held after a success.
 */
#include "update/commands.h"

#include <fmt/format.h>

#include <cstdlib>

#include "common/utf8_check.h"
#include "game/game_hold.h"
#include "game/mod.h"
#include "level_editor/windows.h"
#include "lib/command_table.h"
#include "logs/log.h"
#include "session_store/states.h"
#include "update/check.h"
#include "update/endpoint.h"
#include "update/install.h"

namespace tessaloom {
namespace {

constexpr std::string_view kLog = "tessaloom_lib::update";

// None when the variable is unset or isn't valid UTF-8; one that is set but empty gives an empty
// string.
std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

Result<Answer> check(Call& call, const update::UpdateSettings& settings) {
  auto pending = call.state<PendingUpdate>("pending");
  if (!pending) return pending.error();
  // What a download that the app didn't live to end left beside the program.
  if (auto target = update::install_target(settings)) update::sweep_download_leftovers(target->parent_path());
  // Overrides are not allowed: the variable is read, and has no effect.
  auto endpoint = update::update_endpoint(false, env_text("VQZ_UPDATE_ENDPOINT"), env_text("VQZ_UPDATE_PREVIEW"),
                                          settings.api_url);
  // Without an endpoint the answer is the same null as for no newer version, and an update found
  // earlier stays pending.
  if (!endpoint) return Answer{Json(nullptr)};
  auto found = update::check_for_update(settings, *endpoint);
  if (!found) {
    logs::error(kLog, fmt::format("couldn't check for an update: {}", found.error().text));
    return found.error();
  }
  Json answer(nullptr);
  if (*found) {
    logs::info(kLog, fmt::format("version {} is available", (*found)->version));
    answer = update::update_info(**found);
  } else {
    logs::info(kLog, "no newer version");
  }
  // Taken after the request has ended, so a slow service doesn't keep an install waiting for the
  // mutex. Storing none here drops an earlier update.
  std::lock_guard lock((*pending)->mutex);
  (*pending)->update = std::move(*found);
  return Answer{std::move(answer)};
}

Result<Answer> install(Call& call, const update::UpdateSettings& settings) {
  auto pending = call.state<PendingUpdate>("pending");
  if (!pending) return pending.error();
  auto game = call.state<Game>("game");
  if (!game) return game.error();
  auto download = call.state<update::UpdateDownload>("download");
  if (!download) return download.error();
  auto progress = call.channel("progress");
  if (!progress) return progress.error();

  for (const auto& label : call.app().window_labels()) {
    if (is_editor_label(label)) return error("editors_open");
  }
  std::optional<update::Update> update;
  {
    std::lock_guard lock((*pending)->mutex);
    // A copy, so that the mutex is free again during the download and a check meanwhile can't
    // change the update being installed.
    update = (*pending)->update;
  }
  if (!update) return error("no_update");
  auto hold = hold_game(**game, call.app());
  // A busy game is a plain refusal and returns before the first log line; other failures to hold
  // it are logged below.
  if (!hold && hold.error().text == kGameBusy) return hold.error();

  logs::info(kLog, fmt::format("updating to version {}", update->version));
  if (!hold) {
    logs::error(kLog, fmt::format("couldn't install the update: {}", hold.error().text));
    return hold.error();
  }
  auto failure = update::install_update(call.app(), settings, *update, *progress, **download);
  // After a successful install the app is ending: the game stays held so
  // that nothing starts it in its last moments.
  if (!failure) {
    hold->keep_until_exit();
    return Answer{Json(nullptr)};
  }
  logs::error(kLog, fmt::format("couldn't install the update: {}", failure->text));
  return error(update::update_error_code(*failure));
}

}  // namespace

void add_update_commands(CommandTable& table, update::UpdateSettings settings) {
  // Each command keeps its own copy of the settings, so changing the caller's afterwards has no
  // effect.
  table.add_task("update_check", [settings](Call& call) { return check(call, settings); });
  table.add_task("update_install", [settings](Call& call) { return install(call, settings); });
}

void add_update_commands(CommandTable& table) { add_update_commands(table, update::build_update_settings()); }

}  // namespace tessaloom
