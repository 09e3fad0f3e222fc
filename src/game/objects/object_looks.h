// Writing a chosen look onto an object's entity.
#pragma once

#include "game/entities/game_entity.h"
#include "game/objects/variant_catalogues.h"

namespace tessaloom::game {

// The look's mesh, and its two tints as tint_color_a and tint_color_b (each
// present component written with a default of 1.0 unless it has one, each
// missing one removed); deprecated bounds fields go. The textures are the
// caller's to record.
void object_look_components(const ObjectLook& look, GameEntity& entity);

}  // namespace tessaloom::game
