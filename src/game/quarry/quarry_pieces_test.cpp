/*
 * Checks how quarry_pieces reads a level into a catalogue. The fixture level is compared as a full
 * listing of cells, offsets and overhangs. Smaller levels, mostly a single column of walls with
 * one extra piece, then try the height limits, the accepted mesh names and the cases that end in
 * an error.
 */
#include "game/quarry/quarry_pieces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::inanimate;
using testing::wall_set;

// One line per cell, with the decorations in their stored order, so a comparison covers the
// sorting of both.
std::vector<std::string> describe(const QuarryCatalogue& catalogue) {
  std::vector<std::string> out;
  for (const QuarryCell& cell : catalogue.cells) {
    std::string line = fmt::format("({}, {}, {}) walled {}:", cell.x, cell.y, cell.z, cell.walled_sides);
    for (const QuarryDecoration& d : cell.decorations)
      line += fmt::format(" {} {} {} {}", entity_mesh(d.entity), d.dx, d.dy, d.dz);
    out.push_back(line);
  }
  return out;
}

// Cells dropped for want of a block still count as walls in the masks. (2, 1, 1) has 7 because of
// (3, 1, 1) on +x, (2, 2, 1) on +y and (1, 1, 1) on −x, though the first two aren't in the list.
TEST(QuarryPieces, TheFixtureQuarryCellsDecorationsAndBlock) {
  const GameLevel level = testing::quarry_template_level();
  const auto catalogue = quarry_pieces(level.entities, level.textures, level.meshes);
  ASSERT_TRUE(catalogue) << catalogue.error().text;
  // Upper cells of the map's columns, by z, y, x, keeping those with a
  // block: (3, 1, 1) holds only a flower, (2, 2, 1) only a ruin top, and
  // nothing reaches the cells at z = 2.
  EXPECT_EQ(describe(*catalogue), (std::vector<std::string>{
                                      "(1, 1, 1) walled 3: TER_Grass_A 0.25 0 2 TER_MTN_Quarry_Block_C 0 0 1.5",
                                      "(2, 1, 1) walled 7: TER_MTN_Quarry_Block_D 0 0 1",
                                      "(1, 2, 1) walled 9: TER_MTN_Quarry_Block_C 0 0 1",
                                  }));
  // The block is the first Block_C without its place or scale; its tint stays.
  const GameEntity& block = catalogue->block;
  EXPECT_EQ(entity_mesh(block), "TER_MTN_Quarry_Block_C");
  EXPECT_EQ(entity_property(block, "scale.x"), nullptr);
  EXPECT_EQ(block.defaults.count("scale.x"), 0u);
  EXPECT_EQ(entity_property(block, "position.z"), nullptr);
  EXPECT_NE(entity_property(block, "tint_color_a.x"), nullptr);
  EXPECT_EQ(catalogue->textures, level.textures);

  // Overhangs: the scaled block reaches 0.2845 past +x; the grass, of no
  // listed mesh, is a point 0.25 along x.
  const QuarryDecoration& grass = catalogue->cells[0].decorations[0];
  // 0.25 − 0.5 on +x, and −0.5 − 0.25 on −x.
  EXPECT_EQ(grass.overhang_px, -0.25);
  EXPECT_EQ(grass.overhang_py, -0.5);
  EXPECT_EQ(grass.overhang_nx, -0.75);
  EXPECT_EQ(grass.overhang_ny, -0.5);
  const QuarryDecoration& scaled = catalogue->cells[0].decorations[1];
  EXPECT_NEAR(scaled.overhang_px, 0.523 * 1.5 - 0.5, 1e-12);
  EXPECT_NEAR(scaled.overhang_nx, 0.538 * 1.5 - 0.5, 1e-12);
  // The piece is scaled along x alone, so y keeps the plain 0.498 and stays 0.002 inside the edge.
  EXPECT_NEAR(scaled.overhang_py, 0.498 - 0.5, 1e-12);
}

// The walls give upper cells at z = 1 and 2. The block at 1.0 goes to the first; the one at 5.0 is
// 4 above that and exactly 3 above the second, so it goes there. Both cells thus survive whatever
// `piece` is, and a valid catalogue is certain.
QuarryCatalogue column_with(GameEntity piece) {
  std::vector<GameEntity> level = {wall_set({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}),
                                   inanimate("TER_MTN_Quarry_Block_C", 0, 0, 1.0),
                                   inanimate("TER_MTN_Quarry_Block_C", 0, 0, 5.0), std::move(piece)};
  return std::move(*quarry_pieces(level, {}, {}));
}

TEST(QuarryPieces, DecorationsGoToTheFirstCellThatFits) {
  const auto where = [](double z) {
    const QuarryCatalogue c = column_with(inanimate("ARCH_ANCI_Ruins_Top_A", 0, 0, z));
    for (const QuarryCell& cell : c.cells)
      for (const QuarryDecoration& d : cell.decorations)
        if (entity_mesh(d.entity) == "ARCH_ANCI_Ruins_Top_A") return fmt::format("z {} dz {}", cell.z, d.dz);
    return std::string("none");
  };
  // Within reach of both cells, at 1.25 and 0.25, so the lower one takes it.
  EXPECT_EQ(where(2.25), "z 1 dz 1.25");
  // 3.5 above the first cell is too high, 2.5 above the second is not.
  EXPECT_EQ(where(4.5), "z 2 dz 2.5");
  // 3.25 above the upper cell, past the limit of 3.
  EXPECT_EQ(where(5.25), "none");
  // Exactly −0.75, the lower limit, which is included.
  EXPECT_EQ(where(0.25), "z 1 dz -0.75");
}

// The first cell already holds its own block, so a second decoration there means the tested mesh
// was accepted at dz = 1.
TEST(QuarryPieces, WhichMeshesQualify) {
  const auto kept = [](std::string mesh) {
    const QuarryCatalogue c = column_with(inanimate(std::move(mesh), 0, 0, 2.0));
    return c.cells[0].decorations.size() == 2;
  };
  EXPECT_TRUE(kept("FOL_anything"));
  EXPECT_TRUE(kept("ISLE_StoneInsert_Pebble_C"));
  // The prefix includes the underscore.
  EXPECT_FALSE(kept("FOL"));
  EXPECT_FALSE(kept("TER_MTN_Other"));
  EXPECT_FALSE(kept("ISLE_Rocky_A"));
}

TEST(QuarryPieces, AColumnOfThreeHasTwoUpperCells) {
  // The extra block is 3.5 above the cell at z = 1 and so lands in the one at z = 2.
  const QuarryCatalogue c = column_with(inanimate("TER_MTN_Quarry_Block_C", 0, 0, 4.5));
  ASSERT_EQ(c.cells.size(), 2u);
  EXPECT_EQ(c.cells[0].z, 1);
  EXPECT_EQ(c.cells[1].z, 2);
  // A single wall cell has none below it, so there is no upper cell to hold the block.
  const std::vector<GameEntity> lone = {wall_set({{0, 0, 0}}), inanimate("TER_MTN_Quarry_Block_C", 0, 0, 1.0)};
  EXPECT_EQ(quarry_pieces(lone, {}, {}).error().text,
            "the game's levels have changed: double_the_fun has no quarry walls");
}

// Block_D is enough to keep its cell, but the block shared by all walls must be a Block_C, so
// reading fails.
TEST(QuarryPieces, OnlyBlockDIsNoQuarry) {
  const std::vector<GameEntity> level = {wall_set({{0, 0, 0}, {0, 0, 1}}),
                                         inanimate("TER_MTN_Quarry_Block_D", 0, 0, 1.0)};
  const auto c = quarry_pieces(level, {}, {});
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().text, "the game's levels have changed: double_the_fun has no quarry walls");
}

}  // namespace
}  // namespace tessaloom::game
