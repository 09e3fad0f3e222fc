// The garden catalogue: the floor cells of the game's walled garden level
// with their walls and what stands on them, and one template per mesh, from
// which the marble tiles and their borders are made.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/entities/game_entity.h"

namespace tessaloom::game {

struct GardenDecoration {
  GameEntity entity;  // its look and orientation, without its place
  double dx = 0.0, dy = 0.0;  // from the cell centre
  double z = 0.0;
};

struct GardenCell {
  std::vector<GardenDecoration> decorations;  // file order
  std::int64_t x = 0, y = 0;
  std::uint8_t walled_sides = 0;   // side bits of blocked neighbours
  std::uint8_t inner_corners = 0;  // blocked diagonals with both sides beside them open
};

struct GardenPiece {
  GameEntity entity;
  double base_height = 0.0;
};

struct GardenCatalogue {
  std::vector<GardenCell> floor_cells;  // by y, then x
  std::vector<std::string> textures;
  std::map<std::string, GardenPiece, std::less<>> pieces;  // by mesh
};

// The border piece suffix lists, each weighted by repetition.
inline constexpr std::array<std::string_view, 8> kEdgeSuffixes = {"1M_A", "1M_A", "1M_A", "1M_A",
                                                                   "1M_C", "1M_C", "1M_C", "1M_B"};
inline constexpr std::array<std::string_view, 16> kCornerSuffixes = {
    "Corner_A_Dmg_A", "Corner_A_Dmg_A", "Corner_A_Dmg_A", "Corner_A_Dmg_A", "Corner_A_Dmg_A", "Corner_A_Dmg_A",
    "Corner_A",       "Corner_A",       "Corner_A",       "Corner_A",       "Corner_B",       "Corner_B",
    "Corner_B",       "Corner_A_Dmg_B", "Corner_A_Dmg_B", "Corner_A_Dmg_B"};
inline constexpr std::array<std::string_view, 1> kDoubleSuffixes = {"Double_1M_A"};
inline constexpr std::array<std::string_view, 1> kCapSuffixes = {"Double_Cap_A"};
inline constexpr std::array<std::string_view, 1> kSquareSuffixes = {"Square_Deco_A"};
inline constexpr std::array<std::string_view, 1> kDoubleCornerSuffixes = {"Corner_Double_A"};
inline constexpr std::array<std::string_view, 1> kSingleCornerSuffixes = {"Corner_C"};

inline constexpr std::string_view kMarbleTile = "TER_TILE_Marble_Pattern_1x1m_A";
inline constexpr std::string_view kBorderPrefix = "TER_TILE_Marble_Pattern_Border_B_";

// "scale.{axis}" as a whole percentage, halves away from zero; 100 when it
// isn't a number.
std::int64_t scale_percent(const GameEntity& entity, char axis);

// Reads the garden level (heroes1_18); the mesh list isn't used.
Result<GardenCatalogue> garden_pieces(const std::vector<GameEntity>& entities, const std::vector<std::string>& textures,
                                      const std::vector<std::string>& meshes);

}  // namespace tessaloom::game
