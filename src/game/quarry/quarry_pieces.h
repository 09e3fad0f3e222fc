// The quarry catalogue: the upper wall cells of the game's quarry level with
// the ruin tops, loose blocks and plants standing on each, and the quarry
// block every wall cell gets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "game/entities/game_entity.h"

namespace tessaloom::game {

struct QuarryDecoration {
  GameEntity entity;  // its look and orientation, without its place
  double dx = 0.0, dy = 0.0, dz = 0.0;  // from the cell
  // How far the footprint reaches past the cell's edge on +x, +y, −x, −y;
  // negative when it stays inside.
  double overhang_px = 0.0, overhang_py = 0.0, overhang_nx = 0.0, overhang_ny = 0.0;
};

struct QuarryCell {
  std::vector<QuarryDecoration> decorations;  // file order
  std::int64_t x = 0, y = 0, z = 0;
  std::uint8_t walled_sides = 0;  // side neighbours at the same z that are wall cells
};

// A template cell, by its index among the cells, turned by r quarter turns.
struct QuarryCandidate {
  std::size_t cell = 0;
  std::uint8_t r = 0;
};

struct QuarryCatalogue {
  std::vector<QuarryCell> cells;  // by z, then y, then x
  GameEntity block;
  std::vector<std::string> textures;
  // The candidates a level cell of each side mask chooses from, when
  // `indexed`: they depend on the mask alone, so they are found once.
  std::array<std::vector<QuarryCandidate>, 16> by_mask;
  bool indexed = false;
};

// Reads the quarry level (double_the_fun); the mesh list isn't used.
Result<QuarryCatalogue> quarry_pieces(const std::vector<GameEntity>& entities, const std::vector<std::string>& textures,
                                      const std::vector<std::string>& meshes);

}  // namespace tessaloom::game
