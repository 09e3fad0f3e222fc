/*
 * Checks the entities that the lighting writers make from a set of test templates. Each test
 * builds a small level, runs one writer and compares fields, positions or the id counter. Values
 * that equal their default are expected to be absent, so several checks look for a missing
 * property rather than a number.
 */
#include "game/conversion/level_lighting.h"

#include <gtest/gtest.h>

#include "game/conversion/field_writers.h"
#include "game/sun/sun_keyframes.h"
#include "testing/conversion_context.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::conversion_context;

levels::LevelContent sized(std::uint32_t columns, std::uint32_t rows) {
  levels::LevelContent level;
  level.size = {columns, rows};
  return level;
}

// The builder points into the context of the same object. A test may therefore change a template
// after making a Built and before calling a writer, but a copied Built would still point at the
// first one's context.
struct Built {
  BuildContext context = conversion_context();
  EntityBuilder builder;
  Built() {
    builder.level_templates = &context.level_templates;
    builder.named_templates = &context.named_templates;
    builder.use_named_templates = true;
  }
};

TEST(WriteSettings, WritesTheGridSize) {
  Built b;
  levels::LevelContent level = sized(10, 4);
  LevelCells cells;
  cells.level_height = 7;
  ASSERT_TRUE(write_settings(b.builder, level, cells));
  const GameEntity& settings = b.builder.entities.at(0);
  // The whole map is compared, so an extra field fails the test too. The number of squares is 10 *
  // 4 = 40, and the 7 comes from the cells, not from the level.
  const std::map<std::string, PropertyValue> values = {
      // The template's own corner is dropped with the copy.
      {"ambient", float_value(0.25)},
      {"grid.corner.z", int_value(-1)},        {"grid.num_squares", int_value(40)},
      {"grid.squares_x", int_value(10)},       {"grid.squares_y", int_value(4)},
      {"squares_z", int_value(7)},
  };
  EXPECT_EQ(settings.properties, values);
}

// A coordinate of 0 may be left out of the properties, so a missing one reads as 0.
std::vector<double> position_of(const GameEntity& entity) {
  std::vector<double> xyz;
  for (const char* name : {"position.x", "position.y", "position.z"}) {
    xyz.push_back(property_number(entity, name).value_or(0.0));
  }
  return xyz;
}

TEST(WriteSunSkyWind, StandAroundTheCentre) {
  Built b;
  ASSERT_TRUE(write_sun_sky_wind(b.builder, sized(10, 4)));
  ASSERT_EQ(b.builder.entities.size(), 3u);
  // The middle of a 10 by 4 level is (4.5, 1.5). The sun stands 1 east of it, the sky 1 west and 2
  // north, and the wind 2 west and 3 south.
  EXPECT_EQ(position_of(b.builder.entities[0]), (std::vector<double>{5.5, 1.5, 0.0}));
  EXPECT_EQ(position_of(b.builder.entities[1]), (std::vector<double>{3.5, 3.5, 3.0}));
  EXPECT_EQ(position_of(b.builder.entities[2]), (std::vector<double>{2.5, -1.5, -1.0}));
}

TEST(WriteSunSkyWind, AMissingWindStillTakesItsId) {
  Built b;
  b.context.named_templates.erase("Wind");
  ASSERT_TRUE(write_sun_sky_wind(b.builder, sized(1, 1)));
  EXPECT_EQ(b.builder.entities.size(), 2u);
  // Two entities but three ids, the last used up for the missing Wind. The middle of a 1 by 1
  // level is (0, 0), which puts the sun at x 1.
  EXPECT_EQ(b.builder.id_counter, 3u);
  EXPECT_EQ(position_of(b.builder.entities[0]), (std::vector<double>{1.0, 0.0, 0.0}));
}

TEST(WriteSunSkyWind, BrightnessScalesTheTemplatesNumber) {
  // At 16.5 h the exposure is 0 stops, so the brightness is the base itself.
  struct Case {
    std::string name;
    PropertyValue brightness;
    std::optional<PropertyValue> written;
  };
  // A text isn't a number, so the base falls back to 110000. That equals the field's default, so
  // the property disappears, template text included.
  const std::vector<Case> cases = {
      {"the default drops out", float_value(110000.0), std::nullopt},
      {"a float", float_value(50000.0), float_value(50000.0)},
      {"an int as a number", int_value(60000), float_value(60000.0)},
      {"a text reads as the default", str_value("bright"), std::nullopt},
  };
  for (const Case& c : cases) {
    Built b;
    b.context.named_templates.at("Sun").properties.insert_or_assign("sun_brightness", c.brightness);
    ASSERT_TRUE(write_sun_sky_wind(b.builder, sized(1, 1)));
    const PropertyValue* written = entity_property(b.builder.entities[0], "sun_brightness");
    if (c.written) {
      ASSERT_NE(written, nullptr) << c.name;
      EXPECT_EQ(*written, *c.written) << c.name;
      // A written value that differs from the default carries that default along in the entity's
      // second map.
      EXPECT_EQ(b.builder.entities[0].defaults.at("sun_brightness"), float_value(110000.0)) << c.name;
    } else {
      EXPECT_EQ(written, nullptr) << c.name;
      EXPECT_FALSE(b.builder.entities[0].defaults.contains("sun_brightness")) << c.name;
    }
  }
}

TEST(WriteFog, WithoutFogOnlyTheIdIsUsed) {
  // Covers both an unset fog and an explicit 0, which must give the same result.
  for (const std::optional<std::uint32_t> fog : {std::optional<std::uint32_t>{}, std::optional<std::uint32_t>{0}}) {
    Built b;
    levels::LevelContent level = sized(3, 3);
    level.fog = fog;
    ASSERT_TRUE(write_fog(b.builder, level));
    EXPECT_TRUE(b.builder.entities.empty());
    EXPECT_EQ(b.builder.id_counter, 1u);
  }
}

TEST(WriteFog, ReplacesEveryFogFieldOfTheTemplate) {
  // The levels below set no sun hour, so the writer uses the default of 16.5, the hour asked for
  // here.
  const Rgb albedo = sun_at_hour(16.5).fog;
  struct Case {
    std::uint32_t fog;
    double density;
  };
  // Fog above 100 is as thick as 100.
  for (const Case& c : {Case{100, 0.08}, Case{250, 0.08}, Case{50, 0.0132664991614216}}) {
    // For fog 50 the factor is the square root of 36.36, about 6.03, and 6.03 * 0.0022 is about
    // 0.01327.
    Built b;
    levels::LevelContent level = sized(3, 5);
    level.fog = c.fog;
    ASSERT_TRUE(write_fog(b.builder, level));
    const GameEntity& fog = b.builder.entities.at(0);
    // The middle of a 3 by 5 level is (1, 2), and the z of 0 is left out. The template's fogginess
    // survives because it matches none of the erased prefixes.
    std::map<std::string, PropertyValue> values = {
        {"fog_max_distance", float_value(40.0)},  {"fogginess", float_value(1.5)},
        {"height_fog_density", float_value(c.density)}, {"height_fog_end_height", float_value(3.0)},
        {"position.x", float_value(1.0)},         {"position.y", float_value(2.0)},
        {"visual_position.x", float_value(1.0)},  {"visual_position.y", float_value(2.0)},
    };
    // The density has no entry here: its default is 0, and such a default isn't stored.
    std::map<std::string, PropertyValue> defaults = {{"fog_max_distance", float_value(20.0)},
                                                     {"height_fog_end_height", float_value(1.0)}};
    const char* albedo_names[] = {"height_fog_albedo.x", "height_fog_albedo.y", "height_fog_albedo.z"};
    for (int i = 0; i < 3; ++i) {
      // Follows the writer's own rule: an albedo part of exactly 1.0 is the default and appears in
      // neither map.
      if (albedo[i] == 1.0) continue;
      values.emplace(albedo_names[i], float_value(albedo[i]));
      defaults.emplace(albedo_names[i], float_value(1.0));
    }
    // Comparing whole maps also catches a fog field of the template that wasn't erased.
    EXPECT_EQ(fog.properties, values) << c.fog;
    EXPECT_EQ(fog.defaults, defaults) << c.fog;
  }
}

}  // namespace
}  // namespace tessaloom::game
