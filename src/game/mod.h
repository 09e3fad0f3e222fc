// The game's flags, shared by the watcher, the launch, the save restore and
// the update installation.
#pragma once

#include <atomic>

namespace tessaloom {

struct Game {
  std::atomic<bool> running{false};  // the game's process is seen
  std::atomic<bool> busy{false};     // a launch, a restore or an update runs
};

}  // namespace tessaloom
