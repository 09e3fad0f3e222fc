/*
 * Checks how blocks are split between the two grids and how the grids are written and finished.
 * The split is tested from slab text through level_cells, so those cases depend on that step as
 * well. The writing tests pass cell sets directly and look at the entities, the id counter and the
 * final fields.
 */
#include "game/conversion/level_grids.h"

#include <gtest/gtest.h>

#include "testing/conversion_context.h"

namespace tessaloom::game {
namespace {

// The level is two cells wide and one row deep, so the row index and y are both 0, and a letter's
// place in the row is its x.
levels::LevelContent one_column(std::vector<levels::Slab> slabs) {
  levels::LevelContent level;
  level.size = {2, 1};
  level.blocks = std::move(slabs);
  return level;
}

TEST(GridCellSets, SplitsBlocksBetweenTheTwoGrids) {
  struct Case {
    std::string name;
    levels::LevelContent level;
    std::set<GridCell> floor_grid;
    std::set<GridCell> wall_grid;
  };
  // The planter run goes from 0 to 3 uncovered, so z 2 is pieced and goes to the wall grid, while
  // z 0 and 1 go to the floor grid. A beach changes grid with its cover: under a floor block it is
  // no longer an exposed top and stays in the floor grid.
  const std::vector<Case> cases = {
      {"a planter shows only its top block",
       one_column({{1, {"H "}}, {2, {"H "}}, {3, {"H "}}}),
       {{0, 0, 0}, {0, 0, 1}},
       {{0, 0, 2}}},
      {"a covered quarry shows nothing", one_column({{1, {"Q "}}, {2, {"T "}}}), {{0, 0, 0}}, {{0, 0, 1}}},
      {"every tech block is pieced", one_column({{0, {"T "}}, {1, {"T "}}}), {}, {{0, 0, -1}, {0, 0, 0}}},
      {"an exposed beach is in the wall grid", one_column({{1, {"sc"}}}), {{1, 0, 0}}, {{0, 0, 0}}},
      {"a covered beach is floor", one_column({{1, {"s "}}, {2, {"c "}}}), {{0, 0, 0}, {0, 0, 1}}, {}},
  };
  for (const Case& c : cases) {
    const GridCellSets sets = grid_cell_sets(level_cells(c.level));
    EXPECT_EQ(sets.floor_grid, c.floor_grid) << c.name;
    EXPECT_EQ(sets.wall_grid, c.wall_grid) << c.name;
  }
}

TEST(WriteGrids, AnEmptyWallGridStillTakesItsId) {
  const BuildContext context = tessaloom::testing::conversion_context();
  EntityBuilder builder{.level_templates = &context.level_templates};
  auto grids = write_grids(builder, {{{0, 0, 0}}, {}});
  ASSERT_TRUE(grids);
  EXPECT_FALSE(grids->wall_grid);
  EXPECT_EQ(builder.entities.size(), 1u);
  // One entity but two ids: the second was used up for the wall grid that wasn't made.
  EXPECT_EQ(builder.id_counter, 2u);
}

TEST(FinishGrids, TintsTheFloorGridAndFlagsTheWallGrid) {
  const BuildContext context = tessaloom::testing::conversion_context();
  EntityBuilder builder{.level_templates = &context.level_templates};
  auto grids = write_grids(builder, {{{0, 0, 0}}, {{1, 0, 0}}});
  ASSERT_TRUE(grids);
  finish_grids(builder, *grids);
  const GameEntity& floor = builder.entities[grids->floor_grid];
  EXPECT_EQ(*entity_property(floor, "tint_color_a.x"), float_value(0.22454901039600372));
  EXPECT_EQ(*entity_property(floor, "tint_color_a.y"), float_value(0.19678498804569244));
  EXPECT_EQ(*entity_property(floor, "tint_color_a.z"), float_value(0.1780419796705246));
  // The floor template's own flags stay as they were; the wall's gain bit 0.
  EXPECT_EQ(entity_property_int(floor, "entity_flags"), 4);
  // 9 is 8 + 1, so the flag was added without clearing the other bit.
  EXPECT_EQ(entity_property_int(builder.entities[*grids->wall_grid], "entity_flags"), 9);
}

}  // namespace
}  // namespace tessaloom::game
