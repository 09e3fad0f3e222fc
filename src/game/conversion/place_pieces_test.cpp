/*
 * Checks place_pieces by comparing whole property and default maps, so an extra or missing entry
 * fails a test as surely as a wrong value. Most tests send one template through place_one; those
 * on several placements or on the id limit drive an EntityBuilder themselves. Between them they
 * cover copying, position, turns, scale, tints and running out of ids.
 */
#include "game/conversion/place_pieces.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::entity;
using Map = std::map<std::string, PropertyValue>;

// The placement comes by value so that its template pointer can be set here, overwriting whatever
// the caller put there. Each call uses a fresh builder, so the entity gets that builder's first
// id, and the result is a copy because the builder ends with the call.
GameEntity place_one(const GameEntity& source, Placement placement, double base_height = 0.0) {
  placement.template_entity = &source;
  EntityBuilder builder;
  const Placement list[] = {placement};
  EXPECT_TRUE(place_pieces(builder, list, base_height));
  EXPECT_EQ(builder.entities.size(), 1u);
  return builder.entities.at(0);
}

// The default of tint_color_a.x is dropped because the template has no such property, while the
// mesh default stays with its value. The zero position of an empty placement leaves both x entries
// at 2.0.
TEST(PlacePieces, AnUnmovedPlacementIsTheTemplateWithANewIdAndOnlyMatchedDefaults) {
  const GameEntity source = entity("Inanimate")
                                .id(99)
                                .set("mesh", "TER_A", "x")
                                .set("position.x", 2.0)
                                .set("visual_position.x", 2.0)
                                .set("group_id", 4)
                                .set_default("tint_color_a.x", 1.0);
  const GameEntity placed = place_one(source, {});
  EXPECT_EQ(placed.properties, source.properties);
  EXPECT_EQ(placed.defaults, (Map{{"mesh", str_value("x")}}));
  EXPECT_EQ(placed.id, 0x30900001u);
  EXPECT_EQ(placed.type_name, "Inanimate");
}

// A component of 0 means no change, so x stays 2.0, while z becomes 0.5 + 1.0 = 1.5 and replaces
// the template's 5.0. Each written component goes to visual_position as well.
TEST(PlacePieces, AZeroPositionComponentKeepsTheTemplatesAndTheBaseHeightAddsToZ) {
  const GameEntity source =
      entity("Inanimate").set("position.x", 2.0).set("visual_position.x", 2.0).set("position.z", 5.0);
  const GameEntity placed = place_one(source, {.position = {0.0, 3.0, 0.5}}, 1.0);
  EXPECT_EQ(placed.properties, (Map{{"position.x", float_value(2.0)},
                                    {"position.y", float_value(3.0)},
                                    {"position.z", float_value(1.5)},
                                    {"visual_position.x", float_value(2.0)},
                                    {"visual_position.y", float_value(3.0)},
                                    {"visual_position.z", float_value(1.5)}}));
  // z + base height of exactly 0 leaves the template's z.
  const GameEntity kept = place_one(source, {.position = {0.0, 0.0, -1.0}}, 1.0);
  EXPECT_EQ(kept.properties.at("position.z"), float_value(5.0));
  // A skipped component isn't mirrored either: the template had no visual_position.z, and none is
  // made from its position.z.
  EXPECT_FALSE(kept.properties.contains("visual_position.z"));
}

TEST(PlacePieces, TurnsMultiplyTheTemplatesOrientation) {
  // (0.5, -0.25, 0.125, 0.75) turned by the single-precision half-angle
  // rotations; worked in python3.
  const GameEntity source = entity("Inanimate")
                                .set("orientation.x", 0.5)
                                .set("orientation.y", -0.25)
                                .set("orientation.z", 0.125)
                                .set("orientation.w", 0.75);
  struct Case {
    std::uint8_t turns;
    double x, y, z, w;
  };
  // For one turn s and c are both about 0.7071, so x = c * 0.5 - s * -0.25 = 0.5303, y = s * 0.5 +
  // c * -0.25 = 0.1768, z = c * 0.125 + s * 0.75 = 0.6187 and w = c * 0.75 - s * 0.125 = 0.4419.
  const Case cases[] = {
      {1, 0.5303300768136978, 0.1767766922712326, 0.6187184229493141, 0.4419417306780815},
      {2, 0.25, 0.5, 0.75, -0.125},
      {3, 0.1767766922712326, -0.5303300768136978, -0.4419417306780815, 0.6187184229493141},
      {6, 0.25, 0.5, 0.75, -0.125},  // only the low two bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.turns));
    const GameEntity placed = place_one(source, {.turns = c.turns});
    EXPECT_EQ(placed.properties, (Map{{"orientation.w", float_value(c.w)},
                                      {"orientation.x", float_value(c.x)},
                                      {"orientation.y", float_value(c.y)},
                                      {"orientation.z", float_value(c.z)}}));
    // The template recorded no defaults; the turn itself adds the 1.0 for w.
    EXPECT_EQ(placed.defaults, (Map{{"orientation.w", float_value(1.0)}}));
  }
  // 4 & 3 is 0, so the turn is skipped altogether and not even the default of w is added.
  const GameEntity unturned = place_one(source, {.turns = 4});
  EXPECT_EQ(unturned.properties, source.properties);
  EXPECT_TRUE(unturned.defaults.empty());
}

// A missing orientation reads as (0, 0, 0, 1). With s = 1 and c = 0 that gives z = 1 and w = 0.
// The zero w has to be written, since a missing w would read as 1 again, whereas zero x and y are
// left out.
TEST(PlacePieces, TwoTurnsOfNoOrientationWriteZAndAZeroW) {
  const GameEntity placed = place_one(entity("Inanimate").set("mesh", "a"), {.turns = 2});
  EXPECT_EQ(placed.properties, (Map{{"mesh", str_value("a")},
                                    {"orientation.w", float_value(0.0)},
                                    {"orientation.z", float_value(1.0)}}));
  EXPECT_EQ(placed.defaults, (Map{{"orientation.w", float_value(1.0)}}));

  // Int components count as numbers; a zero result removes the component.
  const GameEntity from_ints =
      place_one(entity("Inanimate").set("orientation.x", 0).set("orientation.z", 1).set("orientation.w", 0),
                {.turns = 1});
  // From x = 0, z = 1, w = 0 one turn gives z = c * 1 = 0.7071 and w = -s * 1 = -0.7071. The int x
  // of the template is erased because its result is 0.
  EXPECT_EQ(from_ints.properties, (Map{{"orientation.w", float_value(-0.7071067690849304)},
                                       {"orientation.z", float_value(0.7071067690849304)}}));
}

TEST(PlacePieces, ATurnedUnitOrientationStaysUnitLength) {
  // The turns are single-precision rotations, so lengths drift, but only in
  // the seventh place.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  // A generator with a fixed seed, so every run tests the same orientations. The top 53 bits of
  // the state are scaled to 0 up to 1, then stretched to the range from -1 up to 1.
  const auto next = [&] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1.0p-53 * 2.0 - 1.0;
  };
  for (int i = 0; i < 200; ++i) {
    double q[4] = {next(), next(), next(), next()};
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Scaled to length 1 first, so any deviation measured below comes from the turn.
    for (double& c : q) c /= n;
    const GameEntity source = entity("Inanimate")
                                  .set("orientation.x", q[0])
                                  .set("orientation.y", q[1])
                                  .set("orientation.z", q[2])
                                  .set("orientation.w", q[3]);
    for (std::uint8_t turns = 1; turns < 4; ++turns) {
      const GameEntity placed = place_one(source, {.turns = turns});
      double length = 0;
      for (const char* name : {"orientation.x", "orientation.y", "orientation.z", "orientation.w"}) {
        const auto it = placed.properties.find(name);
        // A component that came out as exactly 0 has been erased, so an absent one counts as 0 in
        // the length.
        const double c = it == placed.properties.end() ? 0.0 : std::get<double>(it->second.value);
        length += c * c;
      }
      EXPECT_NEAR(std::sqrt(length), 1.0, 1e-6);
    }
  }
}

// x gives 2.0 * 0.5 = 1.0, which is written even though it equals the usual scale. y gives 1.5 * 3
// = 4.5, the int becoming a float. z has no value of its own, so the factor 4.0 is stored as it
// is.
TEST(PlacePieces, ScaleFactorsMultiplyTheTemplatesScaleWhateverItsKind) {
  const GameEntity source = entity("Inanimate").set("scale.x", 0.5).set("scale.y", 3).set("mesh", "a");
  const GameEntity placed = place_one(source, {.scale = {2.0, 1.5, 4.0}});
  EXPECT_EQ(placed.properties, (Map{{"mesh", str_value("a")},
                                    {"scale.x", float_value(1.0)},
                                    {"scale.y", float_value(4.5)},
                                    {"scale.z", float_value(4.0)}}));
  // x and y had values, so their defaults were zero and stay unrecorded.
  EXPECT_EQ(placed.defaults, (Map{{"scale.z", float_value(1.0)}}));

  // A default recorded in the template, here 0.25, survives the scaling. The factor 1.0 leaves y
  // untouched.
  const GameEntity only_x = place_one(entity("Inanimate").set("scale.x", 0.5, 0.25).set("scale.y", 7.0),
                                      {.scale = {2.0, 1.0, 1.0}});
  EXPECT_EQ(only_x.properties, (Map{{"scale.x", float_value(1.0)}, {"scale.y", float_value(7.0)}}));
  EXPECT_EQ(only_x.defaults, (Map{{"scale.x", float_value(0.25)}}));
}

TEST(PlacePieces, TintedPlacementsWriteBothTintsAndEachPlacementItsOwnId) {
  const GameEntity source = entity("Inanimate").set("tint_color_a.x", 0.3, 1.0).set("tint_color_b.y", 0.2);
  const Placement placements[] = {
      {.template_entity = &source, .tinted = true, .tint_a = {1.0, 0.5, 1.0}, .tint_b = {0.25, 1.0, 1.0}},
      {.template_entity = &source},
  };
  EntityBuilder builder;
  ASSERT_TRUE(place_pieces(builder, placements, 0.0));
  ASSERT_EQ(builder.entities.size(), 2u);
  const GameEntity& tinted = builder.entities[0];
  EXPECT_EQ(tinted.properties,
            (Map{{"tint_color_a.y", float_value(0.5)}, {"tint_color_b.x", float_value(0.25)}}));
  EXPECT_EQ(tinted.defaults, (Map{{"tint_color_a.y", float_value(1.0)}, {"tint_color_b.x", float_value(1.0)}}));
  EXPECT_EQ(builder.entities[1].properties, source.properties);
  EXPECT_EQ(builder.entities[1].id, 0x30900002u);
}

TEST(PlacePieces, StopsWhenTheIdsRunOut) {
  const GameEntity source = entity("Inanimate");
  const Placement placements[] = {{.template_entity = &source}, {.template_entity = &source}};
  // With room for one id the first placement succeeds and the second is refused. The entity
  // already made stays in the builder.
  EntityBuilder builder{.id_limit = 1};
  const Status status = place_pieces(builder, placements, 0.0);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().text, "more than 1 entities");
  EXPECT_EQ(builder.entities.size(), 1u);
}

}  // namespace
}  // namespace tessaloom::game
