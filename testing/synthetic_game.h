// The synthetic game: a game folder in the game's own formats for tests that
// run a whole deployment. gloamreach.exe declares the shared field inventory
// (testing/game_fields.h); data/levels.package holds the levels deployment
// reads by name, made from the converter's test templates, object template
// levels for every object kind and colour, the overworld and filler entries.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/entities/game_entity.h"
#include "levels/database.h"
#include "testing/game_files.h"

namespace tessaloom::testing {

struct SyntheticLevel {
  std::string name;
  std::vector<game::GameEntity> entities;  // ids 0 are numbered from 1 in order
  std::vector<std::string> textures;
  std::vector<std::string> meshes;
  bool with_manifest = true;
};

// heroes1_1, catching_up_v0, heroes1_18, buff_explorer, double_the_fun, the
// five island levels and the object template levels, in that order.
std::vector<SyntheticLevel> synthetic_game_levels();

// An entities file of the synthetic game: every inventory type in its type
// table, whatever the entities use, so that the smallest file of a package
// can serve as every level's header.
ByteVector synthetic_entities_bytes(std::vector<game::GameEntity> entities);

// The overworld: the "heroes1_1" entrance, an entrance locked behind it
// (with `unlocked_by_id`) and a piece of scenery.
std::vector<game::GameEntity> synthetic_overworld();

// Each level's entities and manifest, data/level_sets/ files for the
// required levels, the overworld and filler entries, in a mixed order.
TestPackage synthetic_levels_package(const std::vector<SyntheticLevel>& levels = synthetic_game_levels());

// Two generated levels that need no theme pieces, with heroes and game
// objects on up to three slabs, in slots 1 and 12.
std::vector<levels::SlottedLevel> synthetic_sample_levels();

// gloamreach.exe and data/levels.package in `game_folder`.
void write_synthetic_game(const std::filesystem::path& game_folder,
                          const TestPackage& package = synthetic_levels_package());

}  // namespace tessaloom::testing
