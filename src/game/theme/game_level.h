// One of the game's own levels as the template readers see it: its entities
// in file order and its manifest's texture and mesh names in manifest order,
// repeats kept.
#pragma once

#include <string>
#include <vector>

#include "game/entities/game_entity.h"

namespace tessaloom::game {

struct GameLevel {
  std::vector<GameEntity> entities;
  std::vector<std::string> textures;
  std::vector<std::string> meshes;
};

}  // namespace tessaloom::game
