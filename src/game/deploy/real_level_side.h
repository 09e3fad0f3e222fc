// The level side of a deployment run over the game's own levels: gathering
// reads the templates once and answers a builder that every level of the
// run shares, and the entrance step adds the slots' overworld entrances.
#pragma once

#include "game/deploy/deploy_levels.h"

namespace tessaloom::game::deploy {

LevelSide real_level_side();

}  // namespace tessaloom::game::deploy
