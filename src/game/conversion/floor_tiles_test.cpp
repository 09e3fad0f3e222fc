#include "game/conversion/floor_tiles.h"

#include <gtest/gtest.h>

#include "game/objects/position_random.h"

namespace tessaloom::game {
namespace {

// The rule and piece a choice landed on, by the pieces' meshes.
std::string mesh_of(const TileChoice& choice) { return choice.piece == nullptr ? "" : choice.piece->mesh; }

TEST(TurnMask, RotatesLeftWithinFourBits) {
  EXPECT_EQ(turn_mask(0b0010, 0), 0b0010);
  EXPECT_EQ(turn_mask(0b0010, 2), 0b1000);
  EXPECT_EQ(turn_mask(0b1001, 1), 0b0011);
  EXPECT_EQ(turn_mask(0b1110, 3), 0b0111);
}

TEST(ChooseTile, FitsRulesTurnedToTheOpenSidesAndCorners) {
  // Expected pieces worked from the position random of each cell.
  struct Case {
    std::string name;
    const TiledFloorLook* look;
    std::uint8_t sides, corners;
    std::int64_t x, y;
    std::string mesh;
    std::uint8_t turns;
  };
  const std::vector<Case> cases = {
      {"a lone cobblestone cell fits nothing: the plain tile, turned by chance", &cobblestone_floor(), 15, 0, 1, 0,
       "TER_TILE_Cobblestone_A_1x1m_A", 3},
      {"open only to the south: the border rule turned twice", &cobblestone_floor(), 0b1000, 0, 2, 0,
       "TER_TILE_Cobblestone_A_Border_Double_A", 2},
      {"the same at another cell may take another border piece", &cobblestone_floor(), 0b1000, 0, 0, 0,
       "TER_TILE_Cobblestone_A_Border_Double_B", 2},
      {"open north and west: the corner rule turned once", &cobblestone_floor(), 0b0110, 0, 1, 1,
       "TER_TILE_Cobblestone_A_Border_Double_Corner_A", 1},
      {"closed with one open diagonal", &cobblestone_floor(), 0, 0b0100, 0, 0,
       "TER_TILE_Cobblestone_A_Border_Double_Corner_B", 2},
      {"closed without open corners: the plain tile", &cobblestone_floor(), 0, 0, 0, 0,
       "TER_TILE_Cobblestone_A_1x1m_A", 0},
      {"parquet open north and south: the turn-0 fit wins over turn 2", &parquet_floor(), 0b1010, 0, 0, 0,
       "TER_TILE_Parquet_A_Border_A_Double_1M_A", 0},
      {"parquet with two open diagonals takes the two-corner rule", &parquet_floor(), 0, 0b1001, 0, 0,
       "TER_TILE_Parquet_A_Border_A_Corner_Double_A", 0},
      {"parquet with one open diagonal, turned", &parquet_floor(), 0, 0b0010, 3, 3,
       "TER_TILE_Parquet_A_Border_A_Corner_C", 1},
      {"a parquet edge walks six weights on the real value", &parquet_floor(), 0b0010, 0, 3, 0,
       "TER_TILE_Parquet_A_Border_A_1M_D", 0},
      {"parquet never turns its plain tile", &parquet_floor(), 15, 0, 1, 1, "TER_TILE_Parquet_A_1x1m_A", 0},
      {"open sides with a corner the rule needn't have", &parquet_floor(), 0b0110, 0b1111, 1, 1,
       "TER_TILE_Parquet_A_Border_A_Corner_A", 0},
  };
  for (const Case& c : cases) {
    const TileChoice choice = choose_tile(*c.look, c.sides, c.corners, c.x, c.y);
    EXPECT_EQ(mesh_of(choice), c.mesh) << c.name;
    EXPECT_EQ(choice.turns, c.turns) << c.name;
  }
}

TEST(ChooseTile, PiecesKeepTheirLooksFields) {
  const TiledFloorLook& cobble = cobblestone_floor();
  EXPECT_EQ(cobble.base.entity_flags, 512);
  EXPECT_EQ(cobble.base.scale, (std::array<double, 3>{1, 1, 1.141868}));
  EXPECT_EQ(cobble.base.textures.size(), 10u);
  EXPECT_EQ(cobble.rules[0].pieces[0].piece.textures.size(), 9u);
  EXPECT_EQ(cobble.rules[0].pieces[0].piece.textures[0], "GameFloor_Cobblestone_Border_A-diffuse");
  const TiledFloorLook& parquet = parquet_floor();
  EXPECT_EQ(parquet.base.entity_flags, 1024);
  ASSERT_TRUE(parquet.base.tint_b);
  EXPECT_EQ((*parquet.base.tint_b)[0], 0.540130019);
  EXPECT_EQ(parquet.base.base_height, 0.01);
}

}  // namespace
}  // namespace tessaloom::game
