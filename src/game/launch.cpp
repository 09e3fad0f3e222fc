/*
 * Runs the launch as four blocking steps in a fixed order: close, save, apply, start. launch_game
 * looks up the installation, the save folder, the processes and the clock once and hands them
 * down, so the steps act on the same game. A step announces its own progress and returns a Status,
 * and the first error ends the launch, so levels aren't deployed after a failed backup. Where a
 * seam is set it takes the place of the real processes, clock, deployment or Steam command.
 */
#include "game/launch.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "game/deploy/custom_levels.h"
#include "game/deploy/game_level_name.h"
#include "game/deploy/real_level_side.h"
#include "game/mod.h"
#include "game/saves/back_up.h"
#include "game/saves/status_file.h"
#include "game/schema/schema_cache.h"
#include "logs/log.h"
#include "platform/files.h"
#include "platform/game_process.h"
#include "platform/steam_paths.h"
#include "platform/steam_start.h"

namespace tessaloom {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;

// The close step hands this limit to close_game; the one below bounds the wait for the game's
// process once the start address has been handed over.
constexpr auto kCloseTimeout = 15s;
constexpr auto kStartTimeout = 90s;

void announce(AppHandle& app, std::string step, std::string state) {
  announce_launch_step(app, LaunchStep{std::move(step), std::move(state)});
}

// The announcement carries no error key here: the text travels only in the returned Status.
// Failures with a code of their own, such as "game_not_started", build their LaunchStep by hand
// instead.
Status fail(AppHandle& app, std::string step, std::string text) {
  announce(app, std::move(step), "failed");
  return error(std::move(text));
}

// Only a definite "no" skips the step, and then without an announcement. An unknown probe goes on
// to close_game, so a game that may be running isn't taken for a closed one.
Status close_step(AppHandle& app, platform::Processes& processes, platform::Clock& clock, bool machine_processes) {
  if (platform::game_is_running(processes) == platform::GameRunning::no) return {};
  announce(app, "close", "running");
  // Scripted processes have no windows on the display to ask.
  const auto display = machine_processes ? platform::environment_display() : std::nullopt;
  if (auto closed = platform::close_game(kCloseTimeout, processes, clock, display); !closed) {
    return fail(app, "close", closed.error().text);
  }
  logs::info(kGameTarget, "closed the game");
  announce(app, "close", "done");
  return {};
}

// Ends as done in three ways: a new backup without a note, "unchanged" when this save is already
// backed up, and "no_save" when there is nothing to copy. Only an error from back_up_save stops
// the launch.
Status save_step(AppHandle& app, const platform::GameInstallation& installation, const std::optional<fs::path>& save,
                 const fs::path& backups) {
  announce(app, "save", "running");
  if (!save) {
    // No Proton prefix yet: the game never ran here, so it has no save, and
    // its first start through Steam makes the prefix.
    logs::info(kGameTarget, "no save to back up yet");
    LaunchStep done{"save", "done"};
    done.note = "no_save";
    announce_launch_step(app, done);
    return {};
  }
  // Has to be read before the apply step, which puts custom levels into the package; afterwards
  // the answer would describe the new state and not the one the save was made in.
  const bool clean = !game::package_has_custom_levels(installation.folder);
  auto outcome =
      game::saves::back_up_save(platform::system_files(), *save, backups, clean, std::chrono::system_clock::now());
  if (!outcome) return fail(app, "save", outcome.error().text);
  LaunchStep done{"save", "done"};
  if (const auto* created = std::get_if<game::saves::Created>(&*outcome)) {
    logs::info(kGameTarget, fmt::format("backed up the save as {}", created->folder.filename().string()));
  } else if (std::holds_alternative<game::saves::AlreadyBackedUp>(*outcome)) {
    logs::info(kGameTarget, "the save is already backed up");
    done.note = "unchanged";
  } else {
    logs::info(kGameTarget, "no save to back up yet");
    done.note = "no_save";
  }
  announce_launch_step(app, done);
  return {};
}

// For the log only: levels in slots 1 and 12 give "slot 1: <id>, slot 12: <id>", and no levels
// give an empty text.
std::string slot_list(const std::vector<levels::SlottedLevel>& slotted) {
  std::string out;
  for (const auto& level : slotted) {
    if (!out.empty()) out += ", ";
    out += fmt::format("slot {}: {}", level.slot, level.content.id);
  }
  return out;
}

// Takes the arguments of the deploy seam plus the processes, so that apply_step can choose between
// the two with the same values.
game::deploy::DeployResult deploy_for_real(const game::deploy::DeployPaths& paths,
                                           std::span<const levels::SlottedLevel> slotted,
                                           const game::deploy::SaveLevel& save,
                                           const game::deploy::DeployProgress& progress,
                                           platform::Processes& processes) {
  return game::deploy::deploy_levels(paths, slotted, save, progress, game::deploy::real_level_side(),
                                     {.processes = &processes});
}

// Reads the slotted levels from the database and the current level from the save, then deploys
// with both. With no slotted levels it still deploys, with an empty list.
Status apply_step(AppHandle& app, levels::Levels& levels, const game::deploy::DeployPaths& paths,
                  const std::optional<fs::path>& save, const GameSeams& seams, platform::Processes& processes) {
  announce(app, "apply", "running");
  auto slotted = levels::slotted_levels(levels);
  if (!slotted) return fail(app, "apply", slotted.error().text);
  const game::deploy::SaveLevel save_level =
      save ? save_level_of(levels, game::saves::save_current_level(platform::system_files(), *save))
           : game::deploy::SaveLevel{};
  LaunchProgress progress(app);
  // The callback refers to the one LaunchProgress, whose memory of the last hundredth filters out
  // repeats, so it may be called only while this function runs.
  const game::deploy::DeployProgress report = [&progress](double fraction) { progress(fraction); };
  const game::deploy::DeployResult result = seams.deploy ? seams.deploy(paths, *slotted, save_level, report)
                                                         : deploy_for_real(paths, *slotted, save_level, report,
                                                                           processes);
  if (const auto* failure = std::get_if<game::deploy::DeployError>(&result)) {
    // The level's id goes out only in the announcement; the returned error holds just the code.
    if (const auto* no_hero = std::get_if<game::deploy::NoHero>(failure)) {
      LaunchStep failed{"apply", "failed"};
      failed.error = "level_no_hero";
      failed.level = no_hero->level_id;
      announce_launch_step(app, failed);
      return error("level_no_hero");
    }
    return fail(app, "apply", std::get<game::deploy::Failed>(*failure).text);
  }
  const bool unchanged = std::get<game::deploy::Deployed>(result).unchanged;
  logs::info(kGameTarget, fmt::format("{} {} custom levels in the game ({})", unchanged ? "already" : "put",
                                      slotted->size(), slot_list(*slotted)));
  LaunchStep done{"apply", "done"};
  if (unchanged) done.note = "unchanged";
  announce_launch_step(app, done);
  return {};
}

// Done means that the game's process was seen, not merely that the address was accepted.
Status start_step(AppHandle& app, Game& game, const GameSeams& seams, platform::Processes& processes,
                  platform::Clock& clock) {
  announce(app, "start", "running");
  const std::string url = steam_start_url();
  if (auto opened = app.opener().open_url(url); !opened) {
    // No desktop handler for steam:// (or a broken one): Steam itself takes
    // the address as its argument.
    const Status started = seams.start_steam ? seams.start_steam(url) : platform::start_steam(url);
    // When both ways fail, the opener's text is the one returned, and that of the Steam command is
    // dropped.
    if (!started) return fail(app, "start", opened.error().text);
  }
  if (!platform::wait_for_game(kStartTimeout, processes, clock)) {
    LaunchStep failed{"start", "failed"};
    failed.error = "game_not_started";
    announce_launch_step(app, failed);
    return error("game_not_started");
  }
  // Set before the event goes out, so whoever reacts to the event finds the flag already true.
  game.running.exchange(true);
  (void)app.emit_all("game-running", Json(true));
  logs::info(kGameTarget, "started the game");
  announce(app, "start", "done");
  return {};
}

}  // namespace

Json launch_step_json(const LaunchStep& step) {
  Json out = Json::object();
  out["step"] = step.step;
  out["state"] = step.state;
  // Tests for presence, not for value: a progress of 0 is still sent.
  if (step.progress) out["progress"] = *step.progress;
  if (step.note) out["note"] = *step.note;
  if (step.error) out["error"] = *step.error;
  if (step.level) out["level"] = *step.level;
  return out;
}

void announce_launch_step(AppHandle& app, const LaunchStep& step) {
  if (auto sent = app.emit_all("game-launch-step", launch_step_json(step)); !sent) {
    logs::error(kGameTarget, fmt::format("couldn't announce a step of starting the game: {}", sent.error().text));
  }
}

// For 0.44999999999999996 the product lies just under 45, the allowance lifts it over, and floor
// gives 45. A real remainder is still cut: 0.379 gives 37.
std::int64_t whole_hundredths(double fraction) {
  return static_cast<std::int64_t>(std::floor(fraction * 100 + 1e-9));
}

// Compares with the last hundredth only, so a fraction that falls back is announced again. The
// starting value of -1 lets a first report of 0 through.
void LaunchProgress::operator()(double fraction) {
  const std::int64_t hundredths = whole_hundredths(fraction);
  if (hundredths == last_) return;
  last_ = hundredths;
  LaunchStep step{"apply", "running"};
  step.progress = static_cast<double>(hundredths) / 100;
  announce_launch_step(app_, step);
}

// The early returns after the name is set leave the content empty: for a name that holds no level
// id, and for a level that can't be read from the database.
game::deploy::SaveLevel save_level_of(levels::Levels& levels, const std::optional<std::string>& name) {
  game::deploy::SaveLevel save;
  if (!name) return save;
  save.name = *name;
  const auto id = game::deploy::level_id_from_game_name(*name);
  if (!id) return save;
  auto stored = levels::get_level(levels, *id);
  if (!stored) return save;
  // The name is worked out afresh from the stored content, so a level edited since the save was
  // made gives another name and its content is held back.
  if (game::deploy::game_level_name(stored->content) == *name) save.content = std::move(stored->content);
  return save;
}

Status launch_game(AppHandle& app, Game& game, levels::Levels& levels, const GameSeams& seams) {
  // One search gives the game folder, the executable's folder and the save
  // for the whole launch.
  const auto installation = platform::find_game_installation();
  if (!installation) {
    // Reported under "save" although that step hasn't begun, so no "running" comes before it.
    LaunchStep failed{"save", "failed"};
    failed.error = "game_not_installed";
    announce_launch_step(app, failed);
    return error("game_not_installed");
  }
  auto data = app.data_dir();
  // Ends the launch without an announcement; the caller learns of it from the Status alone.
  if (!data) return data.error();
  const game::deploy::DeployPaths paths{installation->folder, *data};
  platform::Processes& processes = seams.processes ? *seams.processes : platform::system_processes();
  platform::Clock& clock = seams.clock ? *seams.clock : platform::system_clock();

  // Comes first so that the game isn't running while its save is copied and its package changed.
  // The last argument is true only when no processes were scripted.
  if (auto closed = close_step(app, processes, clock, seams.processes == nullptr); !closed) return closed;

  // On Linux the save lies in the game's Proton prefix; a prefix that isn't
  // made yet is simply no save.
  const auto save = platform::saved_games_folder(*installation);
  if (auto saved = save_step(app, *installation, save, *data / "save-backups"); !saved) return saved;
  if (auto applied = apply_step(app, levels, paths, save, seams, processes); !applied) return applied;
  return start_step(app, game, seams, processes, clock);
}

}  // namespace tessaloom
