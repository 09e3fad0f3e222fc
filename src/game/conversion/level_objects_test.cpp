/*
 * Checks the entities write_objects makes from small hand-built levels, and calls object_height
 * directly for the sinking rules. A shared fixture supplies templates and empty look catalogues,
 * so meshes and facings don't depend on variants. Expected entities are matched by index, which
 * ties each table to the order of the level's objects minus its currents. Facings drawn at random
 * are fixed by the level's id, which gives the seed.
 */
#include "game/conversion/level_objects.h"

#include <gtest/gtest.h>

#include "game/conversion/field_writers.h"
#include "testing/conversion_context.h"

namespace tessaloom::game {
namespace {

using levels::Facing;
using levels::GameObjectKind;
using levels::HeroKind;
using levels::ObjectKind;

// Positions are in level coordinates, with y counted from the north. The default facing is east,
// which writes no turn for kinds that follow the level's facing.
levels::LevelObject at(ObjectKind kind, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                       Facing facing = Facing::East) {
  levels::LevelObject object;
  object.kind = kind;
  object.x = x;
  object.y = y;
  object.z = z;
  object.facing = facing;
  return object;
}

ObjectKind game(GameObjectKind kind) { return ObjectKind::game_object(kind); }

// The constructor stores pointers to this object's own members, so an Objects must stay where it
// was built: a copy or move would leave them pointing into the old one.
struct Objects {
  BuildContext context = tessaloom::testing::conversion_context();
  VariantCatalogue no_looks;
  EntityBuilder builder;
  std::vector<std::string> textures;
  Objects() {
    // Without looks every object keeps its template's mesh.
    context.variant_catalogues = {&no_looks, &no_looks, &no_looks, &no_looks};
    builder.level_templates = &context.level_templates;
    builder.named_templates = &context.named_templates;
  }
  // Cells and seed are worked out from the level on each call, so changing the level's id can
  // change the random facings.
  Status build(const levels::LevelContent& level) {
    return write_objects(builder, level, level_cells(level), context, level_seed(level.id), textures);
  }
};

// Empty when no turn was written, which lets the tests tell an unturned entity from one at 0
// degrees.
std::optional<double> theta(const GameEntity& entity) { return property_number(entity, "theta_current"); }

TEST(WriteObjects, SinksTurnsAndLowersGameObjects) {
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 2};
  level.empty = levels::EmptyLook::Water;
  // Layer 0 fills cells at height -1. The second row of two is game y 0, so the block is cell (1,
  // 0, -1), right under the crystal at level (1, 1).
  level.blocks = {{0, {"   ", " c "}}};  // a block under (1, 0, 0) only
  level.objects = {
      at(game(GameObjectKind::Boulder), 0, 0, 0),    // nothing under it: sinks
      at(game(GameObjectKind::SkipStone), 0, 0, 1),  // above the sunken boulder
      at(game(GameObjectKind::Boulder), 2, 1, 0),    // held up by the lily-pad
      at(game(GameObjectKind::LilyPad), 2, 1, 0),
      at(game(GameObjectKind::Crystal), 1, 1, 0),    // on the block
      at(game(GameObjectKind::Bush), 1, 0, 0),
      at(game(GameObjectKind::Current), 1, 0, 0, Facing::North),
      at(game(GameObjectKind::MagicMirror), 2, 0, 0, Facing::North),
      at(game(GameObjectKind::Door), 0, 1, 0, Facing::West),
      at(game(GameObjectKind::InvertedGate), 2, 1, 1, Facing::South),
      at(game(GameObjectKind::Goblin), 0, 1, 1, Facing::North),
  };
  Objects o;
  ASSERT_TRUE(o.build(level));
  // Facings worked with the position random of seed 0xaf63dc4c8601ec8c:
  // (0, 1, 0) west, (0, 1, 1) east, (2, 0, 0) west, (1, 0, 0) west,
  // (1, 1, 0) south.
  struct Expected {
    // The name is there to label failures; the entity itself is found by its place in the table.
    std::string_view name;
    double height;
    std::optional<double> theta;
  };
  const std::vector<Expected> expected = {
      {"sunken boulder", -1.0, 180.0}, {"lowered skipping stone", 0.0, std::nullopt},
      {"boulder on a lily-pad", 0.0, 180.0}, {"lily-pad", 0.0, 180.0},
      {"crystal on a block", 0.0, 180.0}, {"bush", 0.0, -90.0},
      {"mirror turned away", 0.0, -90.0}, {"door never turned", 0.0, std::nullopt},
      {"inverted gate", 1.0, std::nullopt}, {"goblin as it faces", 1.0, 90.0},
  };
  // Eleven objects give ten entities because the current makes none. This has to stop the test on
  // a mismatch, since the loop indexes the entities by the table's size.
  ASSERT_EQ(o.builder.entities.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const GameEntity& entity = o.builder.entities[i];
    // A missing position.z is read as 0, so this holds whether or not a zero height is stored.
    EXPECT_EQ(property_number(entity, "position.z").value_or(0.0), expected[i].height) << expected[i].name;
    EXPECT_EQ(theta(entity), expected[i].theta) << expected[i].name;
    // The default is expected exactly where a turn was written: the skipping stone drew east and
    // has none.
    EXPECT_EQ(entity.defaults.contains("orientation.w"), expected[i].theta.has_value()) << expected[i].name;
  }
  // The gate is the tenth object but entity 8, as the current before it was skipped.
  EXPECT_EQ(*entity_property(o.builder.entities[8], "notted"), bool_value(true));
  // South writes negative zeros, bit for bit.
  const auto& bush = o.builder.entities[5].properties;
  // An equality check would not do, because -0.0 and 0.0 compare equal.
  EXPECT_TRUE(std::signbit(std::get<double>(bush.at("orientation.x").value)));
  EXPECT_TRUE(std::signbit(std::get<double>(bush.at("orientation.y").value)));
}

// The same boulder and stone are measured in a level without water, then in water, then with a
// block added.
TEST(ObjectHeight, OnlyWaterWithNothingBelowSinks) {
  levels::LevelContent level;
  level.size = {1, 1};
  level.objects = {at(game(GameObjectKind::Boulder), 0, 0, 0), at(game(GameObjectKind::SkipStone), 0, 0, 1)};
  // Solid cells come from the blocks, so this result is reused after the switch to water and
  // worked out again once a block is added.
  const LevelCells cells = level_cells(level);
  EXPECT_EQ(object_height(level, cells, level.objects[0]), 0.0);  // void level
  EXPECT_EQ(object_height(level, cells, level.objects[1]), 1.0);
  level.empty = levels::EmptyLook::Water;
  EXPECT_EQ(object_height(level, cells, level.objects[0]), -1.0);
  // The boulder sinks from 0 to -1, and the stone on it follows from 1 to 0.
  EXPECT_EQ(object_height(level, cells, level.objects[1]), 0.0);
  level.blocks = {{1, {"c"}}};  // a block at height 0 holds the stone up
  // Layer 1 fills height 0, and that block decides before the sinking boulder is considered.
  EXPECT_EQ(object_height(level, level_cells(level), level.objects[1]), 1.0);
}

TEST(WriteObjects, HeroesCycleThroughTheirKindsLooks) {
  levels::LevelContent level;
  level.size = {8, 1};
  // Three warriors over two looks and five heroes over four looks make both counters wrap, and
  // show that one kind's count doesn't advance the other's.
  for (std::uint32_t x = 0; x < 3; ++x) level.objects.push_back(at(ObjectKind::hero(HeroKind::Warrior), x, 0, 0));
  for (std::uint32_t x = 3; x < 8; ++x) {
    level.objects.push_back(at(ObjectKind::hero(HeroKind::SinglePush), x, 0, 0, Facing::West));
  }
  Objects o;
  ASSERT_TRUE(o.build(level));
  std::vector<std::string> meshes;
  for (const GameEntity& guy : o.builder.entities) meshes.push_back(std::get<std::string>(guy.properties.at("mesh").value));
  EXPECT_EQ(meshes, (std::vector<std::string>{"warrior", "warrior_alt", "warrior", "trader", "castaway", "trader_alt",
                                              "castaway_alt", "trader"}));
  // The fourth hero of its kind gets the look without tints, so neither values nor defaults may
  // remain.
  const GameEntity& castaway_alt = o.builder.entities[6];
  for (const char* name : {"tint_color_a.x", "tint_color_a.y", "tint_color_a.z", "tint_color_a.w"}) {
    EXPECT_FALSE(castaway_alt.properties.contains(name)) << name;
    EXPECT_FALSE(castaway_alt.defaults.contains(name)) << name;
  }
  const GameEntity& first = o.builder.entities[0];
  // The flag is 1 shifted by the kind's number: 1 for the first kind, 2 for the second.
  EXPECT_EQ(first.properties.at("skill_flags"), int_value(1));
  EXPECT_EQ(o.builder.entities[3].properties.at("skill_flags"), int_value(2));
  // The list's length is what the look decides, 17 for the first warrior.
  EXPECT_EQ(first.properties.at("materials"), list_value(PropertyList(17, str_value(""))));
  EXPECT_EQ(first.properties.at("tint_color_a.x"), float_value(0.3970000147819519));
  EXPECT_EQ(first.defaults.at("tint_color_a.x"), float_value(1.0));
  // Written even when zero; an east-facing hero gets no turn.
  EXPECT_EQ(first.properties.at("pre_move_position.z"), float_value(0.0));
  EXPECT_FALSE(theta(first));
  EXPECT_EQ(theta(o.builder.entities[3]), 180.0);
  EXPECT_EQ(o.builder.entities[3].properties.at("orientation.w"), float_value(-4.371138828673793e-08));
  // Guards the index below; the first warrior's look alone adds two names.
  ASSERT_GE(o.textures.size(), 2u);
  EXPECT_EQ(o.textures[0], "Warrior_Palette");
}

}  // namespace
}  // namespace tessaloom::game
