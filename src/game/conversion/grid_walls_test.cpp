#include "game/conversion/grid_walls.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::entity;

TEST(WriteGridWalls, MarksEachCellsBitInsideTheBoundingBox) {
  struct Case {
    std::string name;
    std::set<GridCell> cells;
    std::array<std::int64_t, 3> low;
    std::array<std::int64_t, 3> extents;
    std::vector<std::int64_t> words;
  };
  const std::vector<Case> cases = {
      {"two cells", {{0, 0, 0}, {2, 1, 0}}, {0, 0, 0}, {3, 2, 1}, {33}},
      {"no cells", {}, {0, 0, 0}, {1, 1, 1}, {0}},
      // Bit 63 is the word's sign bit, read as a signed number.
      {"bit 63", {{0, 0, 0}, {63, 0, 0}}, {0, 0, 0}, {64, 1, 1}, {std::int64_t(0x8000000000000001ULL)}},
      {"second word", {{-1, 5, 2}, {64, 5, 2}}, {-1, 5, 2}, {66, 1, 1}, {1, 2}},
      // i = dx + 3·(dy + 2·dz): (1,0,0) is 1, (0,1,0) 3, (2,1,1) 2 + 3·(1 + 2) = 11.
      {"three dimensions", {{5, -3, -1}, {6, -3, -1}, {5, -2, -1}, {7, -2, 0}}, {5, -3, -1}, {3, 2, 2},
       {1 | 2 | 8 | 2048}},
  };
  EntityTemplates templates;
  templates.emplace("wall", entity("Wall_Set")
                                .set("wall_data.bits.count", 9, 1)
                                .set("wall_data.dimensions.x", 1)
                                .set("wall_data.corner.x", 4)
                                .set("tint_color_a.x", 0.5, 1.0)
                                .set("position.x", 8.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EntityBuilder builder{.level_templates = &templates};
    auto index = write_grid_walls(builder, "wall", c.cells);
    ASSERT_TRUE(index) << index.error().text;
    const GameEntity& e = builder.entities[*index];
    EXPECT_EQ(e.type_name, "Wall_Set");
    std::map<std::string, PropertyValue> values = {
        {"tint_color_a.x", float_value(0.5)},
        {"wall_data.bits.count", int_value(c.extents[0] * c.extents[1] * c.extents[2])},
        {"wall_data.dimensions.x", int_value(c.extents[0])},
        {"wall_data.dimensions.y", int_value(c.extents[1])},
        {"wall_data.dimensions.z", int_value(c.extents[2])},
    };
    PropertyList words;
    for (const auto w : c.words) words.push_back(int_value(w));
    values.emplace("wall_data.bits.slots", list_value(words));
    const char* names[3][2] = {{"position.x", "visual_position.x"},
                               {"position.y", "visual_position.y"},
                               {"position.z", "visual_position.z"}};
    for (int i = 0; i < 3; ++i)
      if (c.low[i] != 0)
        for (const char* name : names[i]) values.emplace(name, float_value(static_cast<double>(c.low[i])));
    EXPECT_EQ(e.properties, values);
    // The copied defaults stay.
    EXPECT_EQ(e.defaults, (std::map<std::string, PropertyValue>{{"tint_color_a.x", float_value(1.0)},
                                                               {"wall_data.bits.count", int_value(1)}}));
  }
}

TEST(CellsOfWallLook, CountsTheTechTintsAsOneLook) {
  const std::map<PlanCell, std::uint8_t> looks = {{{0, 0}, 0}, {{1, 0}, 7}, {{2, 0}, 8},
                                                  {{3, 0}, 10}, {{4, 0}, 12}, {{0, 1}, 8}};
  EXPECT_EQ(cells_of_wall_look(looks, 8), (std::set<PlanCell>{{0, 1}, {2, 0}}));
  EXPECT_EQ(cells_of_wall_look(looks, 12), (std::set<PlanCell>{{4, 0}}));
  EXPECT_EQ(cells_of_wall_look(looks, 10), (std::set<PlanCell>{{0, 0}, {1, 0}, {3, 0}}));
  EXPECT_TRUE(cells_of_wall_look(looks, 0).empty());
}

}  // namespace
}  // namespace tessaloom::game
