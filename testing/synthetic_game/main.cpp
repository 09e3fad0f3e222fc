// The synthetic game for tests that run outside the C++ test program:
//
//   synthetic_game game <game folder>
//     writes gloamreach.exe and data/levels.package of the synthetic game
//     into the folder (a Steam library's steamapps/common/<game>);
//   synthetic_game deploy <scratch folder>
//     writes the game into <scratch>/game and deploys the sample levels
//     into it with the game's own levels as templates, data in
//     <scratch>/data, so a test can compare what another process built.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "game/deploy/deploy_levels.h"
#include "game/deploy/real_level_side.h"
#include "platform/processes.h"
#include "testing/synthetic_game.h"

using namespace tessaloom;

namespace {

int deploy(const std::filesystem::path& scratch) {
  testing::write_synthetic_game(scratch / "game");
  // Other tests start fake games of the same name in parallel: look only at
  // this process's own children, of which there are none.
  platform::ProcProcesses own_children({.parent = ::getpid()});
  const auto result = game::deploy::deploy_levels({scratch / "game", scratch / "data"},
                                                  testing::synthetic_sample_levels(), {}, [](double) {},
                                                  game::deploy::real_level_side(), {.processes = &own_children});
  if (const auto* failure = std::get_if<game::deploy::DeployError>(&result)) {
    const auto* failed = std::get_if<game::deploy::Failed>(failure);
    std::fprintf(stderr, "synthetic_game: %s\n", failed ? failed->text.c_str() : "a level has no hero");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string_view(argv[1]) != "game" && std::string_view(argv[1]) != "deploy")) {
    std::fprintf(stderr, "usage: synthetic_game game <game folder> | deploy <scratch folder>\n");
    return 2;
  }
  try {
    if (std::string_view(argv[1]) == "deploy") return deploy(argv[2]);
    testing::write_synthetic_game(argv[2]);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "synthetic_game: %s\n", failure.what());
    return 1;
  }
}
