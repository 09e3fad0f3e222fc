/*
 * Pins the camera arithmetic and the fields of the written Camera_Control to exact values. The
 * placement and footprint tests call the pure functions with plain numbers, while the write_camera
 * tests run an EntityBuilder on templates from the test context. Doubles are compared with
 * EXPECT_EQ, so even a reordering of the sums that changes the last bit makes a test fail.
 */
#include "game/conversion/level_camera.h"

#include <gtest/gtest.h>

#include "game/conversion/field_writers.h"
#include "testing/conversion_context.h"

namespace tessaloom::game {
namespace {

// One full layer of five by five cells, which puts the middle at (2, 2). Passing nullopt leaves
// the camera angle unset, so the default of 50 degrees applies.
levels::LevelContent five_by_five(std::optional<std::uint32_t> camera) {
  levels::LevelContent level;
  level.size = {5, 5};
  level.camera = camera;
  level.blocks = {{1, {"ccccc", "ccccc", "ccccc", "ccccc", "ccccc"}}};
  return level;
}

TEST(CameraPlacement, FitsTheLevelBoxAtItsAngle) {
  // Worked in python3 from the fitting rule: box (-0.5, 4.5, -0.5, 4.5, 0, 1),
  // middle height 1.
  struct Case {
    std::optional<std::uint32_t> camera;
    double x, y, z, angle;
  };
  // The first two rows must agree, as an unset angle means 50. In the last, y falls just short of
  // 2 because the cosine of 90 degrees in radians rounds to a tiny positive number instead of
  // zero.
  const std::vector<Case> cases = {
      {std::nullopt, 2.0, -4.466320572766038, 8.706260773459775, 50.0},
      {50, 2.0, -4.466320572766038, 8.706260773459775, 50.0},
      {90, 2.0, 1.9999999999999996, 10.010212506713673, 90.0},
  };
  for (const Case& c : cases) {
    const auto level = five_by_five(c.camera);
    const CameraPlacement placed = camera_placement(level, level_cells(level));
    EXPECT_EQ(placed.x, c.x);
    EXPECT_EQ(placed.y, c.y);
    EXPECT_EQ(placed.z, c.z);
    EXPECT_EQ(placed.angle, c.angle);
  }
}

TEST(CameraFitDistance, IsNeverNegative) {
  // The near bottom corner decides this distance. It lies about 2.558 below the view axis and
  // 0.841 closer than the middle, so it needs 2.558 / 0.2775 + 0.841, about 10.06.
  EXPECT_EQ(camera_fit_distance({-0.5, 4.5, -0.5, 4.5, 0, 1}, 1.0, 50, 35, 16.0 / 9.0, 0.88), 10.059808987169793);
  // A point-sized box already fits at distance 0.
  EXPECT_EQ(camera_fit_distance({0, 0, 0, 0, 0, 0}, 0.0, 50, 35, 16.0 / 9.0, 0.88), 0.0);
}

TEST(CameraGroundFootprint, ARayAboveTheHorizonReaches400UnitsOut) {
  // At 10 degrees the upper corner rays point up; the lower ones meet z = 0.
  const GroundRect bounds = camera_ground_footprint(0, 0, 10, 10, 35, 16.0 / 9.0, 0);
  // The upper rays set the width: their sideways part is 0.5605 of a horizontal length of 1.181,
  // and 400 * 0.5605 / 1.181 is about 189.84.
  EXPECT_EQ(bounds.min_x, -189.84173608535082);
  EXPECT_EQ(bounds.max_x, 189.84173608535082);
  // The lower rays drop 0.484 for each 0.930 they go north, so from a height of 10 they land about
  // 19.21 away.
  EXPECT_EQ(bounds.min_y, 19.20982126971166);
  EXPECT_EQ(bounds.max_y, 352.0797001249859);
}

TEST(LookFields, PrefixesEndingInASeparatorMatchLongerNames) {
  // "color_filter" fails because its entry ends in a dot that the name lacks, while "bloom_"
  // passes by being equal to its entry.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"saturation", true},       {"saturation_boost", false}, {"contrast", true},
      {"contrastive", false},     {"bloom_strength", true},    {"bloom_", true},
      {"color_filter.x", true},   {"color_filter", false},     {"fog_blur", true},
      {"fog_blur_amount", false}, {"auto_exposure_min", true}, {"follow_speed", false},
  };
  for (const auto& [name, matches] : cases) EXPECT_EQ(is_camera_look_field(name), matches) << name;
}

TEST(WriteCamera, TakesOnlyTheNamedTemplatesLookFields) {
  const BuildContext context = tessaloom::testing::conversion_context();
  // The builder holds pointers into context, which must therefore outlive it.
  EntityBuilder builder{.level_templates = &context.level_templates, .named_templates = &context.named_templates};
  auto index = write_camera(builder, {2.0, -4.5, 8.5, 90.0});
  ASSERT_TRUE(index);
  const GameEntity& camera = builder.entities[*index];
  // The whole map is compared, so a stray field fails too. contrastive, follow_speed and
  // saturation_boost are not look fields, so they can't have been copied from the named template.
  // At 90 degrees each orientation part is 0.7071 * 0.7071, and the last digit of z and w differs
  // only by rounding.
  const std::map<std::string, PropertyValue> values = {
      {"bloom_threshold", float_value(0.6)},
      {"color_filter.x", float_value(0.9)},
      {"contrast", float_value(1.25)},
      {"contrastive", int_value(7)},
      {"follow_speed", float_value(2.5)},
      {"fov_vertical", float_value(35.0)},
      {"orientation.x", float_value(-0.5)},
      {"orientation.y", float_value(0.5)},
      {"orientation.z", float_value(0.5000000000000001)},
      {"orientation.w", float_value(0.5000000000000001)},
      {"position.x", float_value(2.0)},
      {"position.y", float_value(-4.5)},
      {"position.z", float_value(8.5)},
      {"saturation", float_value(0.8)},
      {"saturation_boost", float_value(0.7)},
      {"visual_position.x", float_value(2.0)},
      {"visual_position.y", float_value(-4.5)},
      {"visual_position.z", float_value(8.5)},
  };
  EXPECT_EQ(camera.properties, values);
  // Of the orientation fields only w is expected here, the one whose default is not zero.
  const std::map<std::string, PropertyValue> defaults = {
      {"color_filter.x", float_value(1.0)},
      {"contrast", float_value(1.0)},
      {"orientation.w", float_value(1.0)},
      {"saturation", float_value(1.0)},
  };
  EXPECT_EQ(camera.defaults, defaults);
}

TEST(WriteCamera, WithoutANamedCameraIsAnInternalError) {
  const BuildContext context = tessaloom::testing::conversion_context();
  // An empty map, not a null pointer, so the failure comes from the lookup by name.
  EntityTemplates named;
  EntityBuilder builder{.level_templates = &context.level_templates, .named_templates = &named};
  EXPECT_FALSE(write_camera(builder, {}));
}

}  // namespace
}  // namespace tessaloom::game
