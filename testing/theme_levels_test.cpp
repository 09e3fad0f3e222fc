/*
 * Checks that the template levels mean the same to the game's readers as they do in memory. One
 * test decodes wall sets straight from the literal. The other writes all seven levels into one
 * package on disk, reads them back and compares them field by field, then runs the garden, quarry
 * and island collectors on both copies and compares what they find.
 */
#include "testing/theme_levels.h"

#include <gtest/gtest.h>

#include "game/beach/island_pieces.h"
#include "game/deploy/game_levels.h"
#include "game/garden/garden_pieces.h"
#include "game/package/package_index.h"
#include "game/quarry/quarry_pieces.h"
#include "testing/scratch_folder.h"

namespace tessaloom::testing {
namespace {

// The size check is an ASSERT because the loop indexes `read` by the length of `made`; it leaves
// this helper, not the calling test. Ids are not compared, since writing gives the literals new
// ones.
void expect_same(const game::GameLevel& read, const game::GameLevel& made, const std::string& name) {
  ASSERT_EQ(read.entities.size(), made.entities.size()) << name;
  for (std::size_t i = 0; i < made.entities.size(); ++i) {
    EXPECT_EQ(read.entities[i].type_name, made.entities[i].type_name) << name << " " << i;
    EXPECT_EQ(read.entities[i].properties, made.entities[i].properties) << name << " " << i;
    EXPECT_EQ(read.entities[i].defaults, made.entities[i].defaults) << name << " " << i;
  }
  EXPECT_EQ(read.textures, made.textures) << name;
  EXPECT_EQ(read.meshes, made.meshes) << name;
}

TEST(ThemeLevels, WallSetsHoldExactlyTheirCells) {
  // The low corner is negative on all three axes. The cells fall at bits 54, 62, 192 and 112, so
  // words 0, 1 and 3 are used and word 2 stays empty.
  const std::vector<game::ThemeCell> cells = {{-3, 2, -1}, {5, 2, -1}, {0, -4, 2}, {1, 1, 0}};
  for (const WallOrigin origin : {WallOrigin::corner, WallOrigin::position}) {
    std::vector<game::ThemeCell> got = game::wall_bits(wall_set(cells, origin));
    // Sorting both sides leaves the order of the decoded cells open, while a missing, extra or
    // repeated cell still fails.
    std::sort(got.begin(), got.end());
    std::vector<game::ThemeCell> want = cells;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST(ThemeLevels, TheFixtureLevelsReadBackAsWritten) {
  const game::EntitySchema schema = theme_entity_schema();
  TestPackage package;
  // The garden and quarry levels join the same map, so the island collector below also receives
  // them beside its five.
  std::map<std::string, game::GameLevel, std::less<>> made = island_template_levels();
  made.emplace("heroes1_18", garden_template_level());
  made.emplace("double_the_fun", quarry_template_level());
  for (const auto& [name, level] : made) add_template_level(package, name, level, schema);
  ScratchFolder folder;
  const auto path = write_test_package(folder / "levels.package", package);
  const auto index = game::read_package_index(path);
  ASSERT_TRUE(index) << index.error().text;

  std::map<std::string, game::GameLevel, std::less<>> read;
  for (const auto& [name, level] : made) {
    auto got = game::deploy::read_game_level(schema, *index, name);
    ASSERT_TRUE(got) << got.error().text;
    expect_same(*got, level, name);
    read.emplace(name, std::move(*got));
  }

  // And so the catalogues are the same too.
  const auto& garden = read.at("heroes1_18");
  const auto garden_read = game::garden_pieces(garden.entities, garden.textures, garden.meshes);
  const game::GameLevel garden_made = garden_template_level();
  const auto garden_mem = game::garden_pieces(garden_made.entities, garden_made.textures, garden_made.meshes);
  ASSERT_TRUE(garden_read && garden_mem);
  // Equal sizes are asserted first, as the loop uses one index for both lists.
  ASSERT_EQ(garden_read->floor_cells.size(), garden_mem->floor_cells.size());
  for (std::size_t i = 0; i < garden_mem->floor_cells.size(); ++i) {
    EXPECT_EQ(garden_read->floor_cells[i].walled_sides, garden_mem->floor_cells[i].walled_sides);
    EXPECT_EQ(garden_read->floor_cells[i].decorations.size(), garden_mem->floor_cells[i].decorations.size());
  }
  for (const auto& [name, piece] : garden_mem->pieces)
    EXPECT_EQ(garden_read->pieces.at(name).entity.properties, piece.entity.properties) << name;

  const auto& quarry = read.at("double_the_fun");
  const auto quarry_read = game::quarry_pieces(quarry.entities, quarry.textures, quarry.meshes);
  ASSERT_TRUE(quarry_read);
  // The fixture places three blocks, on (1, 2), (2, 1) and (1, 1). The fourth column of height 3,
  // at (2, 2), holds a ruin top and the unlisted piece instead.
  EXPECT_EQ(quarry_read->cells.size(), 3u);
  EXPECT_EQ(quarry_read->block.properties,
            game::quarry_pieces(made.at("double_the_fun").entities, {}, {})->block.properties);

  const auto islands_read = game::island_pieces(read, island_test_bounds());
  const auto islands_mem = game::island_pieces(made, island_test_bounds());
  ASSERT_TRUE(islands_read && islands_mem);
  ASSERT_EQ(islands_read->tops.size(), islands_mem->tops.size());
  // Heights compare without a tolerance, which works because the values in kIslandHeights are
  // exact in binary32.
  EXPECT_EQ(islands_read->heights, islands_mem->heights);
  for (std::size_t i = 0; i < islands_mem->tops.size(); ++i) {
    ASSERT_EQ(islands_read->tops[i].pieces.size(), islands_mem->tops[i].pieces.size());
    for (std::size_t k = 0; k < islands_mem->tops[i].pieces.size(); ++k) {
      EXPECT_EQ(islands_read->tops[i].pieces[k].outline, islands_mem->tops[i].pieces[k].outline);
      EXPECT_EQ(islands_read->tops[i].pieces[k].covered, islands_mem->tops[i].pieces[k].covered);
    }
  }
}

}  // namespace
}  // namespace tessaloom::testing
