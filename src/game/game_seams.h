// What the game's long commands (the launch, the save restore) check, wait,
// deploy and start Steam with, so command tests run them against scripted
// processes, virtual time and a scripted deployment. Null or empty members
// mean the machine's own.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "common/result.h"
#include "game/deploy/deploy_levels.h"

namespace tessaloom {

namespace platform {
class Clock;
class Processes;
}  // namespace platform

using LaunchDeploy =
    std::function<game::deploy::DeployResult(const game::deploy::DeployPaths&, std::span<const levels::SlottedLevel>,
                                              const game::deploy::SaveLevel&, const game::deploy::DeployProgress&)>;

// Runs Steam with the start address when the desktop's handler for it fails.
using StartSteam = std::function<Status(std::string_view url)>;

struct GameSeams {
  platform::Processes* processes = nullptr;
  platform::Clock* clock = nullptr;
  LaunchDeploy deploy{};       // empty: deploy_levels with the game's own levels
  StartSteam start_steam{};    // empty: `steam` from PATH
};

}  // namespace tessaloom
