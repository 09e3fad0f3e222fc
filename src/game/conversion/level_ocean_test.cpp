/*
 * Tests the ocean from its rounding helper up to the finished entity. Bounds are compared with
 * numbers worked out separately, while the grid test takes its bounds from ocean_bounds and checks
 * how they and the flows are written. The last test feeds in extreme camera heights to show that a
 * failed write leaves no entity behind.
 */
#include "game/conversion/level_ocean.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "game/conversion/level_cells.h"
#include "testing/conversion_context.h"

namespace tessaloom::game {
namespace {

using levels::Facing;
using levels::GameObjectKind;

// A level filled with one layer of blocks. Layer 1 gives every column a top of 1, which the
// camera's fit and so the expected bounds depend on.
levels::LevelContent water_level(std::uint32_t columns, std::uint32_t rows, std::uint32_t camera) {
  levels::LevelContent level;
  level.id = "a";
  level.size = {columns, rows};
  level.empty = levels::EmptyLook::Water;
  level.camera = camera;
  level.blocks = {{1, std::vector<std::string>(rows, std::string(columns, 'c'))}};
  return level;
}

// The position is in level coordinates, with y counted from the north; z keeps its default, as
// write_ocean doesn't read it.
levels::LevelObject current(std::uint32_t x, std::uint32_t y, Facing facing) {
  levels::LevelObject object;
  object.kind = levels::ObjectKind::game_object(GameObjectKind::Current);
  object.x = x;
  object.y = y;
  object.facing = facing;
  return object;
}

TEST(RoundedCell, RoundsHalfAwayFromZeroAndSaturates) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    double v;
    std::int64_t cell;
  };
  // The pairs sit around each branch: halves on both sides of zero, NaN, values far outside the
  // range, and the two powers at its edges. 2^63 is one too large and saturates, while -2^63 is
  // exactly the smallest value.
  for (const Case& c : {Case{2.5, 3}, Case{-2.5, -3}, Case{2.4999, 2}, Case{-0.4, 0}, Case{NAN, 0},
                        Case{1e300, kMax}, Case{-INFINITY, kMin}, Case{9223372036854775808.0, kMax},
                        Case{-9223372036854775808.0, kMin}}) {
    EXPECT_EQ(rounded_cell(c.v), c.cell) << c.v;
  }
}

TEST(OceanBounds, CoverTheMarginAndWhatTheCameraSees) {
  // Worked in python3 from the camera's fit and footprint: a 5 x 5 level of
  // tops 1 (middle height 1) sees inside the margin from 60 degrees up; at
  // 50 its footprint reaches x -9.37 to 13.37.
  struct Case {
    std::uint32_t columns, rows, camera;
    OceanBounds bounds;
  };
  // For the margin alone, the upper bound is the size plus 11: 3 columns give 14 and 2 rows give
  // 13. At 50 degrees the footprint wins in x, where -9 - 4 is -13 and 13 + 4 is 17.
  for (const Case& c : {Case{5, 5, 60, {-12, 16, -12, 16}}, Case{5, 5, 90, {-12, 16, -12, 16}},
                        Case{5, 5, 50, {-13, 17, -12, 16}}, Case{3, 2, 60, {-12, 14, -12, 13}}}) {
    const auto level = water_level(c.columns, c.rows, c.camera);
    EXPECT_EQ(ocean_bounds(level, camera_placement(level, level_cells(level))), c.bounds) << c.camera;
  }
}

// The builder points into this object's own context, so an Ocean must not be copied or moved after
// construction.
struct Ocean {
  BuildContext context = tessaloom::testing::conversion_context();
  EntityBuilder builder;
  std::vector<std::string> textures;
  Ocean() { builder.level_templates = &context.level_templates; }
  Status write(const levels::LevelContent& level, const CameraPlacement& camera) {
    return write_ocean(builder, level, camera, context.ocean_textures, textures);
  }
};

TEST(WriteOcean, WritesTheGridAndEachCurrentsFlow) {
  auto level = water_level(5, 3, 60);
  // Two currents share level cell (4, 2) to show which one is kept. With 3 rows, that cell is game
  // (4, 0).
  level.objects = {current(0, 0, Facing::East), current(4, 2, Facing::North), current(4, 2, Facing::West),
                   current(2, 1, Facing::South)};
  Ocean ocean;
  const CameraPlacement camera = camera_placement(level, level_cells(level));
  ASSERT_TRUE(ocean.write(level, camera));
  ASSERT_EQ(ocean.builder.entities.size(), 1u);
  const GameEntity& map = ocean.builder.entities[0];
  EXPECT_EQ(map.type_name, "Ocean_Map");
  // Taken from the function under use elsewhere, so a change of margin alone doesn't break this
  // test.
  const OceanBounds bounds = ocean_bounds(level, camera);
  const std::int64_t w = bounds.x_max - bounds.x_min + 1;
  const std::int64_t h = bounds.y_max - bounds.y_min + 1;
  EXPECT_EQ(entity_property_int(map, "grid.corner.x"), bounds.x_min);
  EXPECT_EQ(entity_property_int(map, "grid.corner.y"), bounds.y_min);
  EXPECT_EQ(entity_property_int(map, "grid.squares_x"), w);
  EXPECT_EQ(entity_property_int(map, "grid.squares_y"), h);
  EXPECT_EQ(entity_property_int(map, "grid.num_squares"), w * h);
  EXPECT_EQ(entity_property_int(map, "ocean_data.width"), 4);  // the template's own field stays
  const auto& values = std::get<PropertyList>(entity_property(map, "ocean_values")->value);
  ASSERT_EQ(values.size(), static_cast<std::size_t>(w * h));
  // Repeats the index rule of write_ocean and takes game coordinates; a change to the order of
  // cells must be made in both.
  const auto flow = [&](std::int64_t x, std::int64_t y) {
    return std::get<Int128>(values[static_cast<std::size_t>((x - bounds.x_min) + w * (y - bounds.y_min))].value);
  };
  EXPECT_EQ(flow(0, 2), 5);   // level row 0 is the northern row, y 2
  EXPECT_EQ(flow(4, 0), 13);  // the later current on a cell wins
  EXPECT_EQ(flow(2, 1), 17);
  EXPECT_EQ(flow(1, 1), 1);
  // The corner lies in the margin, where no current can be placed by this level.
  EXPECT_EQ(flow(bounds.x_min, bounds.y_min), 1);
  std::size_t moving = 0;
  for (const PropertyValue& v : values) moving += std::get<Int128>(v.value) != 1;
  // Four currents leave three moving cells, because two of them fall on the same one.
  EXPECT_EQ(moving, 3u);
  EXPECT_EQ(ocean.textures, (std::vector<std::string>{"Ocean_A-normal"}));
}

TEST(WriteOcean, AnOceanTooBigIsAnErrorNotAnAllocation) {
  const auto level = water_level(5, 5, 60);
  // 1e7 gives a grid whose size can be counted but is over the limit, 1e300 drives the cell
  // numbers to the ends of their range, and NaN takes the rounding path to 0.
  for (const double height : {1e7, 1e300, static_cast<double>(NAN)}) {
    // A fresh builder each time, so the check for no entities concerns this write alone.
    Ocean ocean;
    CameraPlacement camera{2.0, -3.0, height, 30.0};
    const Status written = ocean.write(level, camera);
    if (std::isnan(height)) {
      // A footprint that is not a number reads as cell 0: the margin alone.
      EXPECT_TRUE(written);
      continue;
    }
    EXPECT_FALSE(written) << height;
    // The size is refused before new_entity is called.
    EXPECT_TRUE(ocean.builder.entities.empty());
  }
}

}  // namespace
}  // namespace tessaloom::game
