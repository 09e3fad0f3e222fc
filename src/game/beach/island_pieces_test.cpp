/*
 * Checks island_pieces against fixture levels and against small levels swapped in for one of the
 * five. The fixture has five island cells per level, so a top's index is level × 5 plus its place
 * by (x, y), and tops from 20 on belong to the last level. That level needs no core or rocks of
 * its own, which makes it the slot for single pieces under test.
 */
#include "game/beach/island_pieces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::inanimate;
using testing::wall_set;

// Joins the materials with a space after each one, the last included, hence the trailing spaces in
// the expected texts. A list holding something other than a string would throw from std::get.
std::string materials_text(const GameEntity& e) {
  std::string out;
  if (const PropertyValue* m = entity_property(e, "materials"))
    for (const PropertyValue& v : std::get<PropertyList>(m->value)) out += std::get<std::string>(v.value) + " ";
  return out;
}

std::vector<std::string> tops_text(const IslandCatalogue& catalogue) {
  std::vector<std::string> out;
  for (const IslandTop& top : catalogue.tops) {
    std::string line = fmt::format("{} ({}, {}) sides {} around {}:", top.level, top.cell.first, top.cell.second,
                                   top.sides, top.around.size());
    // Variant 0 can stand for the piece, as with_ground changes materials and leaves the mesh
    // alone.
    for (const TopPiece& p : top.pieces) line += " " + entity_mesh(p.variants[0]);
    out.push_back(line);
  }
  return out;
}

// The whole test runs with the test table and with the default one, and both have to give the same
// heights, templates and tops.
TEST(IslandPieces, TheFixtureIslandsCoresColumnsAndHeights) {
  for (const IslandBoundsTable* table : {&testing::island_test_bounds(), &island_bounds()}) {
    const auto catalogue = island_pieces(testing::island_template_levels(), *table);
    ASSERT_TRUE(catalogue) << catalogue.error().text;
    ASSERT_EQ(catalogue->cores.size(), 4u);
    ASSERT_EQ(catalogue->columns.size(), 4u);
    // The last height is written as a subtraction because doubles are compared exactly here, and a
    // rounded decimal could differ in the last bit.
    EXPECT_EQ(catalogue->heights, (std::vector<double>{0.0, -0.0625, 0.125, 0.25 - 0.003}));
    for (std::uint8_t v = 0; v < 4; ++v) {
      EXPECT_EQ(entity_mesh(catalogue->cores[v]), v == 3 ? "ISLE_Core_A" : "ISLE_Core_F");
      EXPECT_EQ(materials_text(catalogue->cores[v]), std::string(ground_material(v)) + " ");
      EXPECT_EQ(entity_property(catalogue->cores[v], "scale.x"), nullptr);
      EXPECT_EQ(entity_property(catalogue->cores[v], "position.z"), nullptr);
      EXPECT_EQ(entity_mesh(catalogue->columns[v]), "ISLE_Rocky_Column_A");
    }
    EXPECT_EQ(catalogue->textures.size(), 5u);
    EXPECT_EQ(catalogue->textures[4], (std::vector<std::string>{"island-tex-4"}));
    // Five island cells a level, by (x, y): the plus under each core.
    ASSERT_EQ(catalogue->tops.size(), 25u);
    for (std::size_t level = 0; level < 5; ++level) {
      const auto at = [&](std::size_t i) { return catalogue->tops[level * 5 + i]; };
      EXPECT_EQ(at(0).cell, (IslandCell{1, 2}));
      EXPECT_EQ(at(0).sides, 1);
      EXPECT_EQ(at(1).cell, (IslandCell{2, 1}));
      EXPECT_EQ(at(1).sides, 2);
      EXPECT_EQ(at(2).cell, (IslandCell{2, 2}));
      EXPECT_EQ(at(2).sides, 15);
      EXPECT_EQ(at(3).sides, 8);
      EXPECT_EQ(at(4).cell, (IslandCell{3, 2}));
      EXPECT_EQ(at(4).sides, 4);
      // From (1, 2) the ground cells (2, 1), (2, 2), (2, 3) and (3, 2) lie at these offsets; just
      // (1, 0) is a direct neighbour, so sides is 1.
      EXPECT_EQ(at(0).around, (std::set<IslandCell>{{1, -1}, {1, 0}, {1, 1}, {2, 0}}));
      EXPECT_EQ(at(2).level, level);
    }
  }
}

TEST(IslandPieces, TheFixtureShorePieces) {
  const auto catalogue = island_pieces(testing::island_template_levels(), testing::island_test_bounds());
  ASSERT_TRUE(catalogue);
  const std::vector<std::string> text = tops_text(*catalogue);
  // Kelp halfway between two ground cells goes to the smaller; none in the
  // snow level.
  EXPECT_EQ(text[0], "0 (1, 2) sides 1 around 4: TER_DET_Kelp_A");
  EXPECT_EQ(text[1], "0 (2, 1) sides 2 around 4: ISLE_Rocky_B");
  EXPECT_EQ(text[2], "0 (2, 2) sides 15 around 4:");
  EXPECT_EQ(text[3], "0 (2, 3) sides 8 around 4: TER_Grass_A");
  EXPECT_EQ(text[4], "0 (3, 2) sides 4 around 4: ISLE_Rocky_Column_A");
  EXPECT_EQ(text[15], "3 (1, 2) sides 1 around 4:");

  const TopPiece& column = catalogue->tops[4].pieces.at(0);
  EXPECT_EQ(column.offset, (Point2{0.25, 0.0}));
  EXPECT_EQ(column.z, -0.5);
  EXPECT_FALSE(column.outline);  // its top is at −0.505
  EXPECT_TRUE(column.deep);
  EXPECT_TRUE(column.rock);
  EXPECT_TRUE(column.covered.empty());
  // Two materials counted twice each: the smaller text is the level's own,
  // replaced in its own variant; other variants replace both.
  EXPECT_EQ(materials_text(column.variants[0]), "Ground_RockSand_TintColor Isle_Sand_A ");
  EXPECT_EQ(materials_text(column.variants[1]), "Ground_GrassRock_TintColor Ground_GrassRock_TintColor ");
  EXPECT_EQ(column.tinted, (std::array<bool, 4>{true, true, true, true}));

  const TopPiece& kelp = catalogue->tops[0].pieces.at(0);
  // The kelp is at (1.5, 2), so (1, 2) and (2, 2) are equally near in both distances and the
  // smaller pair wins.
  EXPECT_EQ(kelp.offset, (Point2{0.5, 0.0}));
  EXPECT_FALSE(kelp.outline);  // −0.25 below the surface
  EXPECT_FALSE(kelp.deep);
  EXPECT_FALSE(kelp.rock);
  EXPECT_EQ(kelp.tinted, (std::array<bool, 4>{false, false, false, false}));

  // The grass is turned half round: its long side reaches over (0, −1).
  const TopPiece& grass = catalogue->tops[3].pieces.at(0);
  ASSERT_TRUE(grass.outline);
  EXPECT_EQ(*grass.outline, (std::vector<Point2>{{-0.25, -1.25}, {0.25, -1.25}, {0.25, 0.375}, {-0.25, 0.375}}));
  // The test square around (0, −1) spans y from about −1.1 to −0.9, inside the outline's −1.25 to
  // 0.375; the one around (0, −2) ends near −1.9 and stays clear.
  EXPECT_EQ(grass.covered, (std::vector<IslandCell>{{0, -1}}));

  // The mirror_4 tops come last and copy every material in every variant.
  EXPECT_EQ(materials_text(catalogue->tops[24].pieces.at(0).variants[2]),
            "Ground_RockSand_TintColor Ground_RockSand_TintColor ");
}

// Puts one level in place of the fixture's at that index and keeps the other four, so a failure
// points to the swapped level.
std::map<std::string, GameLevel, std::less<>> levels_with(std::size_t index, GameLevel level) {
  auto levels = testing::island_template_levels();
  levels[std::string(kIslandLevels[index])] = std::move(level);
  return levels;
}

TEST(IslandPieces, FailuresNameTheLevelAndWhatIsMissing) {
  const auto& table = testing::island_test_bounds();
  auto no_level = testing::island_template_levels();
  no_level.erase("mirror_12");
  EXPECT_EQ(island_pieces(no_level, table).error().text, "the game's levels have changed: no mirror_12");

  GameLevel bare;
  // The core has no materials, so material_counts stays empty, and that check comes before the
  // search for cores.
  bare.entities = {wall_set({{0, 0, -1}}), inanimate("ISLE_Core_F", 0, 0, 0.0)};
  EXPECT_EQ(island_pieces(levels_with(1, bare), table).error().text,
            "the game's levels have changed: mirror_3 has no islands");

  GameLevel no_rocks;
  no_rocks.entities = {wall_set({{0, 0, -1}}), inanimate("ISLE_Core_F", 0, 0, 0.0, {.materials = {"m"}})};
  EXPECT_EQ(island_pieces(levels_with(0, no_rocks), table).error().text,
            "the game's levels have changed: mundane_mirror has no island rocks");

  // Without wall sets there is no ground: mirror_4 doesn't mind, a variant
  // level has no core near ground.
  GameLevel no_ground;
  // Core and column are both found, but nearest_ground has no cell to offer, so no height is
  // collected. The message is the same as for a missing core, which the last case reaches earlier.
  no_ground.entities = {inanimate("ISLE_Core_F", 0, 0, 0.0, {.materials = {"m"}}),
                        inanimate("ISLE_Rocky_A", 0, 0, 0.0)};
  EXPECT_EQ(island_pieces(levels_with(2, no_ground), table).error().text,
            "the game's levels have changed: mirror_12 has no island tops");
  const auto fine = island_pieces(levels_with(4, no_ground), table);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->tops.size(), 20u);

  GameLevel no_core;
  no_core.entities = {wall_set({{0, 0, -1}}), inanimate("ISLE_Rocky_A", 0, 0, 0.0, {.materials = {"m"}})};
  EXPECT_EQ(island_pieces(levels_with(3, no_core), table).error().text,
            "the game's levels have changed: ricochet_v2 has no island tops");
}

// An island over two cells, with the core midway between them so that both become tops. The core's
// material is what gets the level past the check for islands. Extra entities go to the end and
// leave the fixed ones first.
GameLevel one_island(std::vector<GameEntity> extra) {
  GameLevel level;
  level.entities = {wall_set({{3, 4, -1}, {3, 5, -1}}),
                    inanimate("ISLE_Core_F", 3, 4.5, 0.0, {.materials = {"m"}}),
                    inanimate("ISLE_Rocky_Column_A", 3, 4, -0.5)};
  level.entities.insert(level.entities.end(), extra.begin(), extra.end());
  return level;
}

TEST(IslandPieces, PiecesGoToTheNearestGroundCellWithinOneAndAHalf) {
  const auto& table = testing::island_test_bounds();
  // Collects the cells whose tops hold the TER_Grass_B piece; the column in the same level is
  // skipped by its mesh. An empty list means the piece was dropped.
  const auto cells_of = [&](GameEntity piece) {
    const auto catalogue = island_pieces(levels_with(4, one_island({std::move(piece)})), table);
    std::vector<std::string> out;
    for (std::size_t i = 20; i < catalogue->tops.size(); ++i)
      for (const TopPiece& p : catalogue->tops[i].pieces)
        if (entity_mesh(p.variants[0]) == "TER_Grass_B")
          out.push_back(fmt::format("({}, {})", catalogue->tops[i].cell.first, catalogue->tops[i].cell.second));
    return out;
  };
  // (3, 5) is 0.25 away by the larger distance, (3, 4) is 0.875.
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 3.25, 4.875, 0.0)), (std::vector<std::string>{"(3, 5)"}));
  // Both cells are at exactly 1.5, which still counts; the squared distances 2.25 and 3.25 decide
  // for (3, 4).
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 4.5, 4, 0.0)), (std::vector<std::string>{"(3, 4)"}));
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 4.625, 4, 0.0)), std::vector<std::string>{});
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 3, 4, -1.75)), std::vector<std::string>{});
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 3, 4, 0.75)), std::vector<std::string>{});
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", std::nan(""), 4, 0.0)), std::vector<std::string>{});
  EXPECT_EQ(cells_of(inanimate("TER_Grass_B", 3, 4, std::nan(""))), std::vector<std::string>{});
  EXPECT_EQ(cells_of(inanimate("TER_DET_Grounder_A_1", 3, 4, 0.0)), std::vector<std::string>{});
}

TEST(IslandPieces, SurfaceAndDepthOfShorePieces) {
  IslandBoundsTable table = testing::island_test_bounds();
  // The mesh's top is at 0, so the top of the piece equals its z and the limits can be probed
  // directly.
  table["TER_Snow_E"] = {{-0.25, -0.25, -0.5}, {0.25, 0.25, 0.0}};
  // Returns a copy of the piece, since the catalogue ends with the call.
  const auto piece_at = [&](double z) {
    const auto catalogue = island_pieces(levels_with(4, one_island({inanimate("TER_Snow_E", 3, 4, z)})), table);
    for (std::size_t i = 20; i < catalogue->tops.size(); ++i)
      for (const TopPiece& p : catalogue->tops[i].pieces)
        if (entity_mesh(p.variants[0]) == "TER_Snow_E") return p;
    return TopPiece{};
  };
  EXPECT_TRUE(piece_at(-0.125).outline);
  // −0.1875 lies between the two limits: under −0.15, so no outline, yet not under −0.3, so not
  // deep.
  EXPECT_FALSE(piece_at(-0.1875).outline);
  EXPECT_FALSE(piece_at(-0.1875).deep);
  EXPECT_TRUE(piece_at(-0.375).deep);
}

}  // namespace
}  // namespace tessaloom::game
