/*
 * Builds small levels through CatalogueThemes and checks that the pieces and textures of each
 * catalogue reach the result. The fixture reads its catalogues from template levels, and
 * themed_level gives a level with marble, beach and quarry cells, which the tests build as it
 * stands or with its beach cells replaced. The remaining checks cover a failed island collection
 * and the planter builder, called both through the class and directly.
 */
#include "game/theme/catalogue_themes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/conversion/level_build.h"
#include "game/planter/build_planter_walls.h"
#include "game/planter/planter_pieces.h"
#include "game/theme/piece_readers.h"
#include "testing/conversion_context.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using levels::HeroKind;
using levels::ObjectKind;

// Runs the real piece readers over the template levels. The garden, quarry and planter results are
// unwrapped here, so their readers must succeed on the templates; the island result is stored
// whole, because ThemeCatalogues keeps its success or failure.
ThemeCatalogues fixture_catalogues() {
  const GameLevel garden = testing::garden_template_level();
  const GameLevel quarry = testing::quarry_template_level();
  ThemeCatalogues c;
  c.garden = std::move(*garden_pieces(garden.entities, garden.textures, garden.meshes));
  c.quarry = std::move(*quarry_pieces(quarry.entities, quarry.textures, quarry.meshes));
  const GameLevel planters = testing::planter_level(testing::kPlanterMap);
  c.planter = std::move(*planter_pieces(planters.entities, planters.textures, planters.meshes));
  c.islands = island_pieces(testing::island_template_levels(), testing::island_test_bounds());
  return c;
}

// A 5 by 4 level whose letters fix the counts the tests expect: 3 + 3 = 6 cells of m, 2 + 1 = 3 of
// Q, and three s with one g for 4 beach cells. The remaining 7 are c.
levels::LevelContent themed_level() {
  levels::LevelContent level;
  level.id = "0190a2b4-0000-7000-8000-000000000031";
  level.size = {5, 4};
  level.blocks = {{1, {"mmmss", "mmmsg", "cccQQ", "ccccQ"}}};
  level.objects = {{.x = 0, .y = 3, .z = 1, .color = std::nullopt, .kind = ObjectKind::hero(HeroKind::Warrior)}};
  return level;
}

// An entity without a mesh reads as empty text, so it matches no non-empty prefix.
std::size_t count_mesh_prefix(const BuiltLevel& built, std::string_view prefix) {
  return static_cast<std::size_t>(std::count_if(built.entities.begin(), built.entities.end(), [&](const GameEntity& e) {
    return entity_mesh(e).starts_with(prefix);
  }));
}

TEST(CatalogueThemes, TheLevelBuildDressesMarbleBeachesAndQuarriesFromTheCatalogues) {
  const CatalogueThemes themes(fixture_catalogues());
  BuildContext context = testing::conversion_context();
  // The context keeps only a pointer, so themes must outlive every build that uses it.
  context.themes = &themes;
  const BuildOutcome outcome = build_level_entities(themed_level(), context);
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome));
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);
  EXPECT_EQ(count_mesh_prefix(built, "TER_TILE_Marble_Pattern"), 6u);  // one tile a marble cell
  EXPECT_GE(count_mesh_prefix(built, "TER_MTN_Quarry_Block_C"), 3u);  // a block a quarry cell, and decorations
  EXPECT_EQ(count_mesh_prefix(built, "ISLE_Core_F"), 4u);              // one core a beach cell
  // Garden and quarry textures and the island ground's are listed.
  const auto has = [&](std::string_view name) {
    return std::find(built.textures.begin(), built.textures.end(), name) != built.textures.end();
  };
  EXPECT_TRUE(has("garden-tex-a"));
  EXPECT_TRUE(has("quarry-tex"));
  EXPECT_TRUE(has("TER_GRND_Grass_A-DIFFR"));
  EXPECT_TRUE(has("TER_GRND_Pebble_A-DIFFR"));

  // Built twice, the same entities.
  const BuildOutcome again = build_level_entities(themed_level(), context);
  // std::get throws if the second build failed, which fails the test before anything is compared.
  const BuiltLevel& second = std::get<BuiltLevel>(again);
  // An assertion rather than an expectation, because the loop indexes both lists by the same i.
  ASSERT_EQ(second.entities.size(), built.entities.size());
  for (std::size_t i = 0; i < built.entities.size(); ++i) {
    EXPECT_EQ(second.entities[i].properties, built.entities[i].properties) << i;
  }
}

// The same failed catalogue is used for two builds: the level with beach cells must fail with the
// collector's text unchanged, and the level without them must still build.
TEST(CatalogueThemes, TheIslandFailureWaitsForABeach) {
  ThemeCatalogues catalogues = fixture_catalogues();
  catalogues.islands = error("the game's levels have changed: no mirror_4");
  const CatalogueThemes themes(std::move(catalogues));
  EXPECT_EQ(themes.island_error(), "the game's levels have changed: no mirror_4");
  BuildContext context = testing::conversion_context();
  context.themes = &themes;
  const BuildOutcome outcome = build_level_entities(themed_level(), context);
  ASSERT_TRUE(std::holds_alternative<BuildError>(outcome));
  EXPECT_EQ(std::get<BuildError>(outcome), (BuildError{BuildFailed{"the game's levels have changed: no mirror_4"}}));
  // Only the s and g cells become c; marble and quarry stay, so the beach cells alone decide
  // between failure and success.
  levels::LevelContent no_beach = themed_level();
  no_beach.blocks = {{1, {"mmmcc", "mmmcc", "cccQQ", "ccccQ"}}};
  EXPECT_TRUE(std::holds_alternative<BuiltLevel>(build_level_entities(no_beach, context)));
}

// Compares the pieces got through the class with those of a direct call on the same catalogue and
// cell. The check for a non-empty list comes first, since two empty lists would also agree.
TEST(CatalogueThemes, PlanterWallsComeFromThePlanterCatalogue) {
  const CatalogueThemes themes(fixture_catalogues());
  const std::set<PlanCell> cells = {{0, 0}};
  std::vector<Placement> through_seam, direct;
  themes.build_planter_walls(0, 0, LayerCellSet(cells), through_seam);
  build_planter_walls(themes.catalogues().planter, 0, 0, LayerCellSet(cells), direct);
  ASSERT_FALSE(through_seam.empty());
  ASSERT_EQ(through_seam.size(), direct.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    EXPECT_EQ(through_seam[i].template_entity, direct[i].template_entity);
    EXPECT_EQ(through_seam[i].position, direct[i].position);
  }
  EXPECT_EQ(themes.planter_textures(), (std::vector<std::string>{"planter-soil", "planter-wall"}));

  // Without a collected catalogue a planter wall gets nothing.
  const CatalogueThemes empty(ThemeCatalogues{});
  std::vector<Placement> none;
  empty.build_planter_walls(0, 0, LayerCellSet(cells), none);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(empty.planter_textures().empty());
}

}  // namespace
}  // namespace tessaloom::game
