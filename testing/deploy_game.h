// A game folder and a data folder for deployment tests, and a scripted level
// side that stands in for the level conversion: fixed files per level, no
// hero or a failure on demand, and entrances appended to the overworld's
// bytes as text.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "game/deploy/deploy_levels.h"
#include "testing/game_files.h"

namespace tessaloom::testing {

// The levels.package the fixture game ships: filler entries, one game level
// and the overworld. `filler_bytes` is spread over the filler entries.
TestPackage deploy_original_package(std::size_t filler_bytes = 3000);

// Writes gloamreach.exe (`sample_game_exe`) and data/levels.package into
// `game_folder`.
void write_deploy_game(const std::filesystem::path& game_folder, const TestPackage& package);

// A level of its own id (the last 12 digits from `n`), named `name`; a level
// named "no hero" builds as `NoHero`, one named "broken" as a failure.
levels::LevelContent deploy_level(unsigned n, std::string name = "level");

struct ScriptedLevelSide {
  std::mutex mutex;
  int gathers = 0;
  std::vector<std::string> built;                       // the names built, in order
  std::vector<std::vector<game::deploy::NewName>> entrances;  // what each entrance call got

  game::deploy::LevelSide side();
};

// The bytes the scripted side gives a level's entries.
std::string scripted_entities(const std::string& name);

}  // namespace tessaloom::testing
