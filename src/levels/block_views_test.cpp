#include "levels/block_views.h"

#include <gtest/gtest.h>

#include "testing/level_samples.h"

namespace tessaloom::levels {
namespace {

LevelContent level_of(std::uint32_t columns, std::uint32_t rows, std::vector<Slab> slabs) {
  LevelContent c;
  c.size = {columns, rows};
  c.blocks = std::move(slabs);
  return c;
}

constexpr BlockLook wall(std::uint8_t v) { return {BlockCategory::Wall, v}; }

TEST(BlockLooks, MapEveryCodeAndOnlyThoseCodes) {
  EXPECT_EQ(look_of_code(U'G'), wall(8));
  EXPECT_EQ(look_of_code(U'H'), wall(8));
  EXPECT_EQ(look_of_code(U'c'), (BlockLook{BlockCategory::Floor, 0}));
  EXPECT_EQ(look_of_code(U'w'), (BlockLook{BlockCategory::Beach, 3}));
  EXPECT_EQ(look_of_code(U'J'), wall(11));
  EXPECT_EQ(look_of_code(U'Q'), wall(12));
  for (char32_t c : {U' ', U'h', U'\u0147', U'x', U'.', U'#', U'é'}) EXPECT_FALSE(look_of_code(c));
  int codes = 0;
  for (char32_t c = 0; c < 0x3000; ++c) codes += look_of_code(c).has_value();
  EXPECT_EQ(codes, 20);
  for (const auto& entry : kBlockLookCodes) EXPECT_EQ(canonical_code(entry.look), entry.code);
  EXPECT_EQ(canonical_code(*look_of_code(U'G')), 'H');
  EXPECT_FALSE(look_of_code(U'A'));  // no code gives wall 10
}

TEST(BlockLooks, BlockLookAtReadsTheFirstSlabOfThatTop) {
  const auto c = level_of(3, 2, {{0, {"cmp", "  s"}}, {2, {"T", ""}}, {2, {"Q"}}});
  EXPECT_EQ(block_look_at(c, 1, 0, 0), (BlockLook{BlockCategory::Floor, 1}));
  EXPECT_EQ(block_look_at(c, 2, 1, 0), (BlockLook{BlockCategory::Beach, 0}));
  EXPECT_FALSE(block_look_at(c, 0, 1, 0));  // a space
  EXPECT_FALSE(block_look_at(c, 3, 0, 0));  // past the row
  EXPECT_FALSE(block_look_at(c, 0, 0, 1));  // no such slab
  EXPECT_EQ(block_look_at(c, 0, 0, 2), wall(0));
  EXPECT_FALSE(block_look_at(c, 0, 1, 2));  // the first slab of top 2 has an empty row 1
  EXPECT_FALSE(block_look_at(c, 0, 2, 0));  // no such row
  EXPECT_EQ(block_look_at(level_of(3, 1, {{0, {"éHc"}}}), 1, 0, 0), wall(8));  // counted in characters
}

TEST(CellStacks, CollectEachCellsBlocksSortedAndOnePerTop) {
  const auto c = level_of(2, 2, {{3, {"T ", "  "}}, {1, {"cH", "x "}}, {3, {"c", ""}}, {0, {"sss", "", "m"}}});
  const auto cells = level_cells_by_row(c);
  ASSERT_EQ(cells.size(), 4u);
  // the first pair of a top after sorting by look: floor `c` before wall `T`
  EXPECT_EQ(cells[0], (CellStack{{0, {BlockCategory::Beach, 0}}, {1, {BlockCategory::Floor, 0}},
                                 {3, {BlockCategory::Floor, 0}}}));
  EXPECT_EQ(cells[1], (CellStack{{0, {BlockCategory::Beach, 0}}, {1, wall(8)}}));  // third `s` is past the level
  EXPECT_TRUE(cells[2].empty());  // `x` has no look; row 2 is past the level
  EXPECT_TRUE(cells[3].empty());
  EXPECT_TRUE(level_cells_by_row(level_of(100, 1, {{0, {"c"}}})).empty());
}

TEST(ExposedTops, AreFloorsAndBeachesWithNothingDirectlyAbove) {
  // columns: floor under wall; floor under a gap then wall; wall alone;
  // beach under floor under nothing.
  const auto c = level_of(4, 1, {{0, {"cc g"}}, {1, {"H  c"}}, {2, {" BB "}}});
  const auto tops = exposed_tops(c);
  const std::vector<ExposedTop> expected = {{1, 0, 0, false, 0}, {3, 0, 1, false, 0}};
  EXPECT_EQ(tops, expected);
  const auto beach = exposed_tops(level_of(1, 2, {{4, {" ", "w"}}}));
  EXPECT_EQ(beach, (std::vector<ExposedTop>{{0, 1, 4, true, 3}}));
}

TEST(WallRuns, JoinConsecutiveWallsOfOneKindPerCell) {
  // column 0: tech-blue at 1, 2, 3; column 1: tech-blue at 1 and 3;
  // column 2: tech-blue at 1 under tech-red at 2; column 3: planter at 0.
  const auto c = level_of(4, 1, {{0, {"   H"}}, {1, {"BBB "}}, {2, {"B E "}}, {3, {"BB  "}}});
  const std::vector<WallRun> expected = {
      {0, 0, 0, 3, 5, false},
      {0, 1, 0, 1, 5, false},
      {2, 1, 0, 3, 5, false},
      {0, 2, 0, 1, 5, true},
      {1, 2, 0, 2, 3, false},
      {-1, 3, 0, 0, 8, false},
  };
  EXPECT_EQ(wall_runs(c), expected);
  // covered by anything directly above, a floor too
  const auto under_floor = wall_runs(level_of(1, 1, {{1, {"Q"}}, {2, {"c"}}}));
  EXPECT_EQ(under_floor, (std::vector<WallRun>{{0, 0, 0, 1, 12, true}}));
}

TEST(BlockViews, ReadRowsOnlyUpToTheLevelsColumns) {
  const auto c = level_of(2, 1, {{0, {"cccc"}}, {1, {"  HH"}}});
  EXPECT_EQ(exposed_tops(c).size(), 2u);
  EXPECT_TRUE(wall_runs(c).empty());
}

TEST(BlockViews, CoverTheLargestLevel) {
  const auto level = testing::maximum_level(false);
  const auto tops = exposed_tops(level);
  const auto runs = wall_runs(level);
  EXPECT_GT(tops.size(), 9000u);
  EXPECT_GT(runs.size(), 9000u);
  EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end(), [](const ExposedTop& a, const ExposedTop& b) {
    return std::tie(a.y, a.x, a.top) < std::tie(b.y, b.x, b.top);
  }));
}

}  // namespace
}  // namespace tessaloom::levels
