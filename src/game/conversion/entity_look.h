// Theme pieces written from their descriptions: a fresh Inanimate entity per
// piece, and the level's record of which pieces and textures it uses.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/theme/theme_piece.h"

namespace tessaloom::game {

// Appends an Inanimate entity for `piece` at (x, y, base height + the
// piece's own base height), turned and scaled by `scale` on top of the
// piece's scale. A piece not yet in `distinct` is added to it and its
// textures to `textures`, so each is recorded once.
Status write_entity_look(EntityBuilder& builder, std::vector<ThemePiece>& distinct, std::vector<std::string>& textures,
                         const ThemePiece& piece, double x, double y, const PieceOrientation& orientation,
                         double scale, double base_height);

}  // namespace tessaloom::game
