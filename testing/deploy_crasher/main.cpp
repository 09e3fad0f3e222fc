// The deployment crash test's child: deploys two slot sets in turn into the
// game under <scratch>/game, with its data folder <scratch>/data, until it
// is killed.
//
//   deploy_crasher <scratch folder>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "game/deploy/deploy_levels.h"
#include "platform/processes.h"
#include "testing/deploy_game.h"

using namespace tessaloom;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: deploy_crasher <scratch folder>\n");
    return 2;
  }
  const std::filesystem::path scratch = argv[1];
  testing::ScriptedLevelSide level_side;
  // Other tests start fake games of the same name in parallel: look only at
  // this process's own children, of which there are none.
  platform::ProcProcesses own_children({.parent = ::getpid()});
  const std::vector<levels::SlottedLevel> sets[2] = {
      {{1, testing::deploy_level(1)}, {2, testing::deploy_level(2)}},
      {{2, testing::deploy_level(2)}, {5, testing::deploy_level(3)}},
  };
  for (int run = 0;; ++run) {
    const auto result = game::deploy::deploy_levels({scratch / "game", scratch / "data"}, sets[run % 2], {},
                                                    [](double) {}, level_side.side(),
                                                    {.processes = &own_children});
    if (const auto* error = std::get_if<game::deploy::DeployError>(&result)) {
      const auto* failed = std::get_if<game::deploy::Failed>(error);
      std::fprintf(stderr, "deploy_crasher: %s\n", failed ? failed->text.c_str() : "no hero");
      return 1;
    }
  }
}
