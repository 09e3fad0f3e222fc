// The level's grid settings and its light: Settings, Sun, Sky, Wind and Fog.
// The sun and the fog follow the level's hour through the sun keyframes.
#pragma once

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

inline constexpr double kDefaultSunHour = 16.5;

Status write_settings(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells);

// Sun, Sky and Wind from the named templates; a missing one still takes its
// id.
Status write_sun_sky_wind(EntityBuilder& builder, const levels::LevelContent& level);

// The Fog when the level has some; without, only its id is used up.
Status write_fog(EntityBuilder& builder, const levels::LevelContent& level);

}  // namespace tessaloom::game
