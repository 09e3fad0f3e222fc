// The program's detail lists: what strews cobblestone and parquet floors
// and what grows on temple tops.
#pragma once

#include <span>

#include "game/theme/theme_terrain.h"

namespace tessaloom::game {

// Corner and edge leaf piles, then leaves and pebbles.
std::span<const TerrainRule> cobblestone_floor_details();
// Pebbles, scattered leaves, then edge leaf piles.
std::span<const TerrainRule> parquet_floor_details();
// Monstera plants, one try per top.
std::span<const TerrainRule> temple_top_details();

}  // namespace tessaloom::game
