// The two tiled floor looks, cobblestone and parquet: a plain tile, border
// tiles for the cell's open sides and corners, and the details strewn over
// them. Which tile a cell gets depends only on its open sides and corners
// and on its position.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/theme/theme_piece.h"
#include "game/theme/theme_terrain.h"

namespace tessaloom::game {

struct WeightedPiece {
  ThemePiece piece;
  std::uint32_t weight = 1;
};

struct TileRule {
  std::vector<WeightedPiece> pieces;
  std::uint8_t sides = 0;    // the open sides it is made for, at no turn
  std::uint8_t corners = 0;  // the open corners it needs, at no turn
};

struct TiledFloorLook {
  ThemePiece base;
  std::vector<TileRule> rules;
  std::span<const TerrainRule> details;
  bool random_turn = false;
};

const TiledFloorLook& cobblestone_floor();
const TiledFloorLook& parquet_floor();

// A 4-bit side or corner mask turned by r quarter turns.
std::uint8_t turn_mask(std::uint8_t mask, unsigned r);

struct TileChoice {
  const ThemePiece* piece = nullptr;  // into the look's tables
  std::uint8_t turns = 0;
};

// The tile for a cell with these open sides and corners: the best fitting
// border rule turned to fit, else the plain tile.
TileChoice choose_tile(const TiledFloorLook& look, std::uint8_t open_sides, std::uint8_t open_corners,
                       std::int64_t x, std::int64_t y);

}  // namespace tessaloom::game
