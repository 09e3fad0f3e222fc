// The launch: close the game if it runs, back up its save, put the slotted
// levels into it and start it through Steam, announcing every step to every
// window as "game-launch-step" as it begins and as it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "game/deploy/deploy_types.h"
#include "game/game_seams.h"
#include "lib/app_handle.h"
#include "levels/database.h"

namespace tessaloom {

struct Game;

struct LaunchStep {
  std::string step;   // "close", "save", "apply", "start"
  std::string state;  // "running", "done", "failed"
  std::optional<double> progress{};
  std::optional<std::string> note{};
  std::optional<std::string> error{};
  std::optional<std::string> level{};
};

// The keys in their order, absent ones left out.
Json launch_step_json(const LaunchStep& step);

// Sends the step to every window; a failed send is logged and the launch
// goes on.
void announce_launch_step(AppHandle& app, const LaunchStep& step);

// Whole hundredths of a fraction. The small allowance keeps a sum such as
// 0.15 + 0.75 * 2 / 5, which binary floating point makes 0.44999999999999996,
// at the hundredth it stands for.
std::int64_t whole_hundredths(double fraction);

// The apply step's progress: each fraction cut to whole hundredths and
// announced only when that differs from the last one announced.
class LaunchProgress {
 public:
  explicit LaunchProgress(AppHandle& app) : app_(app) {}
  void operator()(double fraction);

 private:
  AppHandle& app_;
  std::int64_t last_ = -1;
};

// The level the save is in, for deployment: the name alone, or with the
// stored level's content while that content still gives this very name.
game::deploy::SaveLevel save_level_of(levels::Levels& levels, const std::optional<std::string>& name);

// The pipeline; blocking, for the blocking pool. The caller holds the game (hold_game).
Status launch_game(AppHandle& app, Game& game, levels::Levels& levels, const GameSeams& seams);

}  // namespace tessaloom
