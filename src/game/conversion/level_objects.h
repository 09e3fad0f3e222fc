// Heroes and game objects: each hero a Guy in one of its kind's looks, each
// game object a copy of its template, perhaps in a look variant, lowered
// into the water where it floats and turned to its facing. Currents make no
// entity; they belong to the ocean.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/level_build.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

// Whether a boulder or crystal at z 0 of a water level sinks to -1: nothing
// under it and no lily-pad holding it up.
bool object_sinks(const levels::LevelContent& level, const LevelCells& cells, const levels::LevelObject& object);

// The height the object's entity stands at.
double object_height(const levels::LevelContent& level, const LevelCells& cells, const levels::LevelObject& object);

// Makes every hero and game object in level order, adding the textures of
// the looks used.
Status write_objects(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                     const BuildContext& context, std::uint64_t seed, std::vector<std::string>& textures);

}  // namespace tessaloom::game
