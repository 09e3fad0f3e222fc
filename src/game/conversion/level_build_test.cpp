/*
 * Builds small hand-made levels with build_level_entities and checks the entity ids, meshes and
 * textures that come out, or the error when a level is refused. The object and yard helpers make a
 * level of three by two cells, and conversion_context supplies the templates and base meshes,
 * which a test may then cut down or limit before building. A BuildOutcome holds either a
 * BuiltLevel or a BuildError, so the tests assert which one it is before they call std::get.
 */
#include "game/conversion/level_build.h"

#include <gtest/gtest.h>

#include "testing/conversion_context.h"
#include "testing/fake_themes.h"
#include "testing/level_samples.h"

namespace tessaloom::game {
namespace {

using levels::GameObjectKind;
using levels::HeroKind;
using levels::ObjectColor;
using levels::ObjectKind;
using tessaloom::testing::conversion_context;

// Objects made here share one cell, (0, 0) at z 1, so those in the same yard differ only in kind,
// colour and list order.
levels::LevelObject object(ObjectKind kind, std::optional<ObjectColor> color = std::nullopt) {
  return {.x = 0, .y = 0, .z = 1, .color = color, .kind = kind};
}

// The given row becomes the first of the two rows and must stay three characters long to agree
// with size. The id "a" matters too: the size-limit test expects it at the start of the error
// message.
levels::LevelContent yard(std::vector<levels::LevelObject> objects, std::string row = "ccc") {
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 2};
  level.blocks = {{1, {row, "ccc"}}};
  level.objects = std::move(objects);
  return level;
}

// A level without a hero is refused, so the yards that are meant to build, or to fail for a later
// reason, include this one.
const levels::LevelObject kWarrior = object(ObjectKind::hero(HeroKind::Warrior));

// FNV-1a xors a byte in before it multiplies, and swapping those two steps would give a different
// seed for "a".
TEST(LevelSeed, IsFnv1aOfTheIdsBytes) {
  EXPECT_EQ(level_seed(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(level_seed("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(level_seed(tessaloom::testing::small_level().id), 0x9e19bf3368251ad5ULL);
}

TEST(BuildLevelEntities, RefusesInOrder) {
  BuildContext context = conversion_context();
  // Both templates are removed up front, so one context serves all the cases and the reported
  // error depends on the level alone. The boulder's key holds Brown although the boulder object
  // below has no colour, while the goblin's key has no colour at all.
  context.object_templates.erase({ObjectColor::Brown, GameObjectKind::Boulder});
  context.object_templates.erase({std::nullopt, GameObjectKind::Goblin});
  tessaloom::testing::FakeThemes broken_islands;
  broken_islands.island_failure = "the game's levels have changed: no beach";
  // The context keeps a plain pointer, so broken_islands has to outlive the builds below.
  context.themes = &broken_islands;
  const auto boulder = object(ObjectKind::game_object(GameObjectKind::Boulder));
  const auto goblin = object(ObjectKind::game_object(GameObjectKind::Goblin));
  const auto current = object(ObjectKind::game_object(GameObjectKind::Current));
  struct Case {
    std::string name;
    levels::LevelContent level;
    BuildError error;
  };
  // Each level shows which check wins. In the second case both goblin and boulder lack a template,
  // and the goblin is reported because it comes first in the object list.
  const std::vector<Case> cases = {
      {"no hero comes before a missing template", yard({boulder}), NoHero{}},
      {"the first object without a template, by its default colour", yard({kWarrior, goblin, boulder}),
       NoTemplate{{std::nullopt, GameObjectKind::Goblin}}},
      {"a missing colour is looked up by the kind's default", yard({boulder, kWarrior}),
       NoTemplate{{ObjectColor::Brown, GameObjectKind::Boulder}}},
      {"the island text only with beach tops", yard({kWarrior, current}, "csc"),
       BuildFailed{"the game's levels have changed: no beach"}},
  };
  for (const Case& c : cases) {
    const BuildOutcome outcome = build_level_entities(c.level, context);
    ASSERT_TRUE(std::holds_alternative<BuildError>(outcome)) << c.name;
    EXPECT_EQ(std::get<BuildError>(outcome), c.error) << c.name;
  }
  // The same context builds a level without beaches: the island failure is
  // held until a level needs the pieces.
  EXPECT_TRUE(std::holds_alternative<BuiltLevel>(build_level_entities(yard({kWarrior}), context)));
}

std::vector<std::pair<std::uint32_t, std::string>> ids_and_types(const BuiltLevel& built) {
  std::vector<std::pair<std::uint32_t, std::string>> list;
  for (const GameEntity& entity : built.entities) list.emplace_back(entity.id, std::string(entity.type_name.str()));
  return list;
}

// An id belongs to a place in the build order, not to a count of entities made. With Sky removed
// and no fog, the ids run 1, 2, 3, 5, 7, 9 above 0x30900000, and adding fog fills 6 without moving
// Wall_Set from 7 or Guy from 9.
TEST(BuildLevelEntities, MissingEntitiesStillUseUpTheirIds) {
  BuildContext context = conversion_context();
  context.named_templates.erase("Sky");
  levels::LevelContent level = yard({kWarrior});
  const auto without_fog = build_level_entities(level, context);
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(without_fog));
  const std::vector<std::pair<std::uint32_t, std::string>> expected = {
      {0x30900001, "Settings"}, {0x30900002, "Camera_Control"}, {0x30900003, "Sun"},
      {0x30900005, "Wind"},     {0x30900007, "Wall_Set"},       {0x30900009, "Guy"},
  };
  const auto made = ids_and_types(std::get<BuiltLevel>(without_fog));
  ASSERT_GE(made.size(), expected.size());
  // Only the first six are compared, and the size check above keeps begin() + 6 within the list.
  EXPECT_EQ(decltype(expected)(made.begin(), made.begin() + 6), expected);

  level.fog = 30;
  const auto with_fog = build_level_entities(level, context);
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(with_fog));
  const auto ids = ids_and_types(std::get<BuiltLevel>(with_fog));
  ASSERT_GE(ids.size(), 7u);
  EXPECT_EQ(ids[4], (std::pair<std::uint32_t, std::string>{0x30900006, "Fog"}));
  EXPECT_EQ(ids[5].first, 0x30900007u);
  EXPECT_EQ(ids[6].first, 0x30900009u);
}

TEST(BuildLevelEntities, MeshesAreEveryEntitysMeshAndTheBaseMeshesSortedOnceEach) {
  const BuildContext context = conversion_context();
  const auto outcome = build_level_entities(yard({kWarrior}, "cTc"), context);
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome));
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);
  // A std::set sorts and drops duplicates, so copying it into a vector gives the exact order and
  // content that built.meshes must have.
  std::set<std::string> expected(context.base_meshes.begin(), context.base_meshes.end());
  for (const GameEntity& entity : built.entities) {
    const PropertyValue* mesh = entity_property(entity, "mesh");
    if (mesh != nullptr) expected.insert(std::get<std::string>(mesh->value));
  }
  EXPECT_EQ(built.meshes, std::vector<std::string>(expected.begin(), expected.end()));
  for (const char* mesh : {"AA_Base_A", "ZZ_Base_B", "WALL_Invisible_A", "warrior", "TER_TILE_Cobblestone_A_1x1m_A"}) {
    EXPECT_TRUE(expected.contains(mesh)) << mesh;
  }
  // Either block variant is accepted, so this check does not depend on which one the build picks.
  EXPECT_TRUE(expected.contains("ARCH_TECH_Block_1x1M_A") || expected.contains("ARCH_TECH_Block_1x1M_B"));
  const std::vector<std::string> first = {"white", "default", "Warrior_Palette", "Warrior_Palette-mask"};
  ASSERT_GE(built.textures.size(), first.size());
  // Textures follow a fixed order rather than a sorted one: "white" stands before "default".
  EXPECT_EQ(std::vector<std::string>(built.textures.begin(), built.textures.begin() + 4), first);
}

TEST(BuildLevelEntities, TooManyEntitiesIsRefusedWithTheLevelsId) {
  const auto full = build_level_entities(yard({kWarrior}), conversion_context());
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(full));
  // Measured from the last id rather than from entities.size(), because skipped ids count towards
  // the limit as well.
  const std::uint32_t used = std::get<BuiltLevel>(full).entities.back().id - kEntityIdBase;
  // The limit is inclusive: used still builds, while used - 1 is refused. With a limit of 9 the
  // message reads "a is too big for the game: more than 9 entities".
  for (const std::uint32_t limit : {used, used - 1, 9u, 0u}) {
    BuildContext context = conversion_context();
    context.entity_limit = limit;
    const auto outcome = build_level_entities(yard({kWarrior}), context);
    if (limit == used) {
      EXPECT_TRUE(std::holds_alternative<BuiltLevel>(outcome)) << limit;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<BuildError>(outcome)) << limit;
    EXPECT_EQ(std::get<BuildError>(outcome),
              BuildError{BuildFailed{"a is too big for the game: more than " + std::to_string(limit) + " entities"}});
  }
  // Read from an untouched BuildContext, so this pins the default itself, 2^20 - 1, whatever the
  // test context sets.
  EXPECT_EQ(BuildContext{}.entity_limit, 1048575u);
}

}  // namespace
}  // namespace tessaloom::game
