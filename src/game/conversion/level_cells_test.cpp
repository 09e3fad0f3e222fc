/*
 * Checks level_cells on small levels written as slabs of text rows. One test compares the cell
 * sets, runs and tops of a 3 by 2 level. The other runs a table of levels through the height
 * rules, one rule to a case.
 */
#include "game/conversion/level_cells.h"

#include <gtest/gtest.h>

namespace tessaloom::game {
namespace {

// Each entry of object_heights becomes an object with just its z set, which is what the height
// rule reads.
levels::LevelContent level_of(levels::Size size, std::vector<levels::Slab> slabs,
                              std::vector<std::uint32_t> object_heights = {}) {
  levels::LevelContent level;
  level.size = size;
  level.blocks = std::move(slabs);
  for (const std::uint32_t z : object_heights) {
    levels::LevelObject object;
    object.z = z;
    level.objects.push_back(object);
  }
  return level;
}

TEST(LevelCells, MirrorsRowsAndLowersBlocksByOne) {
  // Row 0 is the northernmost, the highest y; a block of top 1 lies at z 0,
  // one of top 0 at z -1.
  const auto level = level_of({3, 2}, {{0, {"T  ", "   "}}, {1, {" c ", "s H"}}});
  const LevelCells cells = level_cells(level);
  // The T in column 0 of row 0, in the slab of top 0, lands at (0, 2 - 1 - 0, 0 - 1) = (0, 1, -1).
  EXPECT_EQ(cells.wall_cells, (std::set<GridCell>{{0, 1, -1}, {2, 0, 0}}));
  EXPECT_EQ(cells.floor_cells, (std::set<GridCell>{{0, 0, 0}, {1, 1, 0}}));
  // The beach top of top 1 is the block at z 0.
  EXPECT_EQ(cells.exposed_beach_cells, (std::set<GridCell>{{0, 0, 0}}));
  ASSERT_EQ(cells.wall_runs.size(), 2u);
  EXPECT_EQ(cells.wall_runs[0], (BuildWallRun{0, 1, -1, 0, 0, false}));
  EXPECT_EQ(cells.wall_runs[1], (BuildWallRun{2, 0, 0, 1, 8, false}));
  // The comparison includes the order: the top from row 0 comes before the one from row 1,
  // although its y is higher.
  const std::vector<BuildTop> tops = {{1, 1, 1, levels::BlockCategory::Floor, 0},
                                      {0, 0, 1, levels::BlockCategory::Beach, 0}};
  EXPECT_EQ(cells.exposed_tops, tops);
}

TEST(LevelCells, LevelAndMiddleHeights) {
  struct Case {
    std::string name;
    levels::LevelContent level;
    std::int64_t level_height;
    double middle_height;
  };
  // Walls alone give 5 + 1 = 6, and the covered floor gives 2 + 1 = 3 from the wall above it. The
  // object at 7 gives 7 + 2 = 9, while the middle stays (1 + 1) / 2 = 1 because objects don't
  // count towards it.
  const std::vector<Case> cases = {
      {"nothing at all", level_of({1, 1}, {}), 2, 0.0},
      {"an empty slab counts for nothing", level_of({1, 1}, {{9, {" "}}}), 2, 0.0},
      {"walls only: no tops, middle 0", level_of({1, 1}, {{5, {"T"}}}), 6, 0.0},
      {"tops 1 and 4", level_of({2, 1}, {{1, {"c "}}, {4, {" m"}}}), 6, 2.5},
      {"a covered floor is no top", level_of({1, 1}, {{1, {"c"}}, {2, {"T"}}}), 3, 0.0},
      {"a high object", level_of({1, 1}, {{1, {"c"}}}, {7}), 9, 1.0},
  };
  for (const Case& c : cases) {
    const LevelCells cells = level_cells(c.level);
    EXPECT_EQ(cells.level_height, c.level_height) << c.name;
    EXPECT_EQ(cells.middle_height, c.middle_height) << c.name;
  }
}

}  // namespace
}  // namespace tessaloom::game
