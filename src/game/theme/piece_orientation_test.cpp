/*
 * Checks the orientation components and the footprint grids against exact values. Doubles are
 * compared without a tolerance, so a change in the order of the arithmetic can fail a test even
 * when the result is mathematically the same.
 */
#include "game/theme/piece_orientation.h"

#include <gtest/gtest.h>

#include "game/theme/detail_footprints.h"

namespace tessaloom::game {
namespace {

TEST(OrientationComponents, QuarterTurnsAreFixedValuesAndAnglesAreComputed) {
  using List = std::vector<OrientationComponent>;
  EXPECT_EQ(orientation_components(PieceOrientation::quarter_turns(0)), List{});
  // Four quarter turns wrap to none, and the 7 further down wraps to 3, whose z is negative.
  EXPECT_EQ(orientation_components(PieceOrientation::quarter_turns(4)), List{});
  EXPECT_EQ(orientation_components(PieceOrientation::quarter_turns(1)),
            (List{{'z', 0.7071067690849304}, {'w', 0.7071067690849304}}));
  EXPECT_EQ(orientation_components(PieceOrientation::quarter_turns(2)), (List{{'z', 1.0}, {'w', -4.371138828673793e-08}}));
  EXPECT_EQ(orientation_components(PieceOrientation::quarter_turns(7)),
            (List{{'z', -0.7071067690849304}, {'w', 0.7071067690849304}}));
  // sin and cos of 45° in double precision: sin rounds one ulp below cos.
  EXPECT_EQ(orientation_components(PieceOrientation::angle(90.0)),
            (List{{'z', 0.7071067811865475}, {'w', 0.7071067811865476}}));
  // An angle of zero still gives both components, unlike zero quarter turns, which give an empty
  // list.
  EXPECT_EQ(orientation_components(PieceOrientation::angle(0.0)), (List{{'z', 0.0}, {'w', 1.0}}));
}

TEST(ThemeDetails, GivesEachKnownMeshItsPointGrid) {
  // Each count is the x values times the y values. For LeafPile_H, x spans 1.367 after the inset,
  // so 7 steps and 8 values; y spans 0.262, so 2 steps and 3 values: 24.
  const std::pair<std::string_view, std::size_t> counts[] = {
      {"ISLE_StoneInsert_Pebble_A", 49}, {"ISLE_StoneInsert_Pebble_B", 12}, {"ISLE_StoneInsert_Pebble_D", 9},
      {"ISLE_StoneInsert_Pebble_G", 49}, {"TER_DET_Grounder_Leaves_A", 18}, {"TER_DET_Grounder_Leaves_B", 24},
      {"TER_DET_Grounder_Leaves_C", 36}, {"TER_DET_Grounder_Leaves_D", 36}, {"TER_DET_LeafPile_A", 36},
      {"TER_DET_LeafPile_B", 42},        {"TER_DET_LeafPile_D", 36},        {"TER_DET_LeafPile_E", 64},
      {"TER_DET_LeafPile_F", 20},        {"TER_DET_LeafPile_G", 28},        {"TER_DET_LeafPile_H", 24},
      {"TER_DET_LeafPile_I", 32},        {"TER_DET_LeafPile_J", 27},        {"TER_DET_LeafPile_K", 32},
      {"TER_DET_LeafPile_L", 32},        {"TER_DET_LeafPile_N", 42},        {"TER_DET_LeafPile_O", 40},
      {"TER_DET_LeafPile_P", 28},        {"TER_DET_LeafScatter_A", 90},     {"TER_DET_LeafTrail_B", 49},
      {"TER_Grass_Bloop_E", 48},         {"TER_Grass_Bloop_F", 49},         {"TER_Grass_Flowers_D", 56},
  };
  for (const auto& [mesh, count] : counts) {
    const auto points = theme_details(mesh);
    ASSERT_TRUE(points) << mesh;
    EXPECT_EQ(points->size(), count) << mesh;
  }
  // Piece meshes need not have a footprint; this one and the empty name must give no grid.
  EXPECT_FALSE(theme_details("FOL_FORE_Monstera_A"));
  EXPECT_FALSE(theme_details(""));

  // LeafPile_B: x from −0.073 to 0.92 in 5 steps (outer), y from −0.998 to 0.071 in 6.
  const auto b = *theme_details("TER_DET_LeafPile_B");
  EXPECT_EQ(b.front(), (Point2{-0.073, -0.998}));
  // Multiplies before dividing, as the grid code does, so that the rounding matches.
  EXPECT_EQ(b[1], (Point2{-0.073, -0.998 + (0.071 - -0.998) * 1 / 6}));
  EXPECT_EQ(b[6][0], -0.073);
  // With 7 y values for each x, index 6 ends the first column and index 7 starts the second.
  EXPECT_EQ(b[7][0], -0.073 + (0.92 - -0.073) * 1 / 5);
  EXPECT_EQ(b.back(), (Point2{0.92, 0.07099999999999995}));
}

}  // namespace
}  // namespace tessaloom::game
