#include "game/conversion/height_layers.h"

#include <gtest/gtest.h>

#include "game/conversion/wall_pieces.h"

namespace tessaloom::game {
namespace {

levels::LevelContent level_of(std::uint32_t columns, std::uint32_t rows, std::vector<levels::Slab> slabs) {
  levels::LevelContent level;
  level.id = "a";
  level.size = {columns, rows};
  level.blocks = std::move(slabs);
  return level;
}

TEST(HeightLayers, TopsAtTheirSurfaceAndWallsAtTheirBottom) {
  // Row 0 is the north row (y 1). Cobblestone and a beach at top 1; a
  // three-block planter in the south-west cell; a temple column of two
  // blocks beside it.
  const auto level = level_of(3, 2, {{1, {"cs ", "HJ "}}, {2, {"   ", "HJ "}}, {3, {"   ", "H  "}}});
  const HeightLayers layers = height_layers(level_cells(level));
  ASSERT_EQ(layers.size(), 3u);

  const HeightLayer& zero = layers.at(0);
  EXPECT_EQ(zero.cells, (std::vector<LayerCell>{{1, 0, true}}));
  EXPECT_EQ(zero.wall_looks, (std::map<PlanCell, std::uint8_t>{{{1, 0}, kTempleWall}}));
  EXPECT_TRUE(zero.open_tops.empty());

  const HeightLayer& one = layers.at(1);
  EXPECT_EQ(one.cells, (std::vector<LayerCell>{{0, 1, false}, {1, 1, false}, {1, 0, true}}));
  EXPECT_EQ(one.top_looks.at({1, 1}), (TopLook{levels::BlockCategory::Beach, 0}));
  EXPECT_EQ(one.open_tops, (std::set<PlanCell>{{1, 0}}));

  // The planter shows only its top block.
  const HeightLayer& two = layers.at(2);
  EXPECT_EQ(two.cells, (std::vector<LayerCell>{{0, 0, true}}));
  EXPECT_EQ(two.wall_looks.at({0, 0}), levels::kPlanterWall);
  EXPECT_EQ(two.open_tops, (std::set<PlanCell>{{0, 0}}));
}

TEST(HeightLayers, CellsAreSortedNorthToSouthThenWestToEast) {
  const auto level = level_of(3, 3, {{1, {"c c", " cc", "cc "}}});
  const HeightLayers layers = height_layers(level_cells(level));
  const std::vector<LayerCell> expected = {{0, 2, false}, {2, 2, false}, {1, 1, false},
                                           {2, 1, false}, {0, 0, false}, {1, 0, false}};
  EXPECT_EQ(layers.at(1).cells, expected);
}

TEST(TempleTopFilter, KeepsOpenTempleTopsOnly) {
  HeightLayer layer;
  layer.wall_looks = {{{0, 0}, kTempleWall}, {{1, 0}, kTempleWall}, {{2, 0}, kCathedralWall}};
  layer.open_tops = {{0, 0}, {2, 0}};
  layer.top_looks = {{{3, 0}, TopLook{}}};
  struct Case {
    LayerCell cell;
    bool kept;
  };
  for (const Case& c : {Case{{0, 0, true}, true}, Case{{1, 0, true}, false}, Case{{2, 0, true}, false},
                        Case{{3, 0, false}, false}, Case{{0, 0, false}, false}}) {
    const auto kept = temple_top_filter(c.cell, layer);
    ASSERT_TRUE(kept) << c.cell.x;
    EXPECT_EQ(*kept, c.kept) << c.cell.x;
  }
  EXPECT_FALSE(temple_top_filter({9, 9, true}, layer));
}

}  // namespace
}  // namespace tessaloom::game
