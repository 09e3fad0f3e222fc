/*
 * Checks the catalogue built by `garden_pieces`, first on the fixture garden and then on levels of
 * a few entities. The small levels mostly share one floor cell, the parquet tile and the 1M_A
 * border piece, which is the least that makes the call succeed, and each test adds the one thing
 * it looks at. The fixture tests compare whole maps and lists, so an extra or missing cell,
 * decoration or piece shows up as well.
 */
#include "game/garden/garden_pieces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::entity;
using testing::inanimate;
using testing::map_cells;
using testing::wall_set;

// The catalogue's cells drawn over the fixture's map: one character per
// cell, a hex digit of the mask for a floor cell, '#' elsewhere.
std::vector<std::string> draw(const GardenCatalogue& catalogue, bool inner) {
  // Starts with '#' everywhere, so a cell that isn't floor in the catalogue stays a wall in the
  // drawing.
  std::vector<std::string> rows(testing::kGardenMap.size(), std::string(testing::kGardenMap[0].size(), '#'));
  const auto n = static_cast<std::int64_t>(rows.size());
  // The first string is the top row, so y counts from the bottom: with 5 rows, y = 1 lands in row
  // 3. A mask is at most 15 and fits one hex digit.
  for (const GardenCell& cell : catalogue.floor_cells)
    rows[static_cast<std::size_t>(n - 1 - cell.y)][static_cast<std::size_t>(cell.x)] =
        fmt::format("{:x}", inner ? cell.inner_corners : cell.walled_sides)[0];
  return rows;
}

// The piece at x = 3.125 turns (3, 2) into a wall, which shows in its neighbours: (2, 2) gets 1
// for its east side, (4, 2) gets 4 for its west side, and (3, 1) and (3, 3) get a for walls both
// north and south.
TEST(GardenPieces, TheFixtureGardenMasksMatchItsMap) {
  const GameLevel level = testing::garden_template_level();
  const auto catalogue = garden_pieces(level.entities, level.textures, level.meshes);
  ASSERT_TRUE(catalogue) << catalogue.error().text;
  // The garden wall piece at (3.125, 2) walls its cell in.
  EXPECT_EQ(draw(*catalogue, false), (std::vector<std::string>{
                                         "#######",
                                         "#62a23#",
                                         "#41#41#",
                                         "#c8a89#",
                                         "#######",
                                     }));
  // The four cells diagonal to (3, 2) are the ones with an inner corner: 8 at (2, 3), 4 at (4, 3),
  // 1 at (2, 1) and 2 at (4, 1). At the rim the blocked diagonals lie beside a walled side and
  // don't count.
  EXPECT_EQ(draw(*catalogue, true), (std::vector<std::string>{
                                        "#######",
                                        "#08040#",
                                        "#00#00#",
                                        "#01020#",
                                        "#######",
                                    }));
  // By y, then x.
  ASSERT_EQ(catalogue->floor_cells.size(), 14u);
  // The first cell is the lowest row's leftmost and the last is the top row's rightmost.
  EXPECT_EQ(catalogue->floor_cells.front().x, 1);
  EXPECT_EQ(catalogue->floor_cells.front().y, 1);
  EXPECT_EQ(catalogue->floor_cells.back().x, 5);
  EXPECT_EQ(catalogue->floor_cells.back().y, 3);
  EXPECT_EQ(catalogue->textures, level.textures);
}

// Offsets are relative to the cell: the vine listed at (5, 2) with 0.25 stands at x = 5.25. The
// list follows the order of the floor cells, by y and then x.
TEST(GardenPieces, TheFixtureGardenDecorations) {
  const GameLevel level = testing::garden_template_level();
  const auto catalogue = garden_pieces(level.entities, level.textures, level.meshes);
  ASSERT_TRUE(catalogue);
  std::vector<std::string> found;
  for (const GardenCell& cell : catalogue->floor_cells)
    for (const GardenDecoration& d : cell.decorations)
      found.push_back(fmt::format("({}, {}) {} {} {} {}", cell.x, cell.y, entity_mesh(d.entity), d.dx, d.dy, d.z));
  // The tree stands too high, tiles and the garden wall never decorate, and
  // the hidden piece isn't a piece.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "(4, 1) ISLE_StoneInsert_Pebble_B 0 0 0",
                       "(5, 2) FOL_DECI_Vine_Flowers_A 0.25 0 0.5",
                       "(1, 3) FOL_Flower_Violet_A 0.25 -0.125 0.0625",
                       "(2, 3) PROP_Garden_Pot_A 0 0.25 0",
                   }));
  // Decorations keep their turn, but not their place.
  const GardenDecoration& vine = catalogue->floor_cells[8].decorations.at(0);
  // Index 8 is (5, 2): five cells of row 1 come first, then the four floor cells of row 2.
  EXPECT_NE(entity_property(vine.entity, "orientation.z"), nullptr);
  EXPECT_EQ(entity_property(vine.entity, "position.x"), nullptr);
}

// The repeated suffixes collapse to one entry each: 3 edges, 4 corners and 5 single names make 12
// borders, and the plain tile is the thirteenth. The names come out sorted because the pieces are
// a map.
TEST(GardenPieces, TheFixtureGardenPiecesAndTheThirteenMarbleNames) {
  const GameLevel level = testing::garden_template_level();
  const auto catalogue = garden_pieces(level.entities, level.textures, level.meshes);
  ASSERT_TRUE(catalogue);
  std::vector<std::string> names;
  for (const auto& [name, piece] : catalogue->pieces) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "ARCH_EURO_Bldg_Wall_Garden_Straight_A",
                       "FOL_DECI_Vine_Flowers_A",
                       "FOL_Flower_Violet_A",
                       "FOL_Tree_Garden_A",
                       "ISLE_StoneInsert_Pebble_B",
                       "PROP_Garden_Pot_A",
                       "TER_TILE_Marble_Pattern_1x1m_A",
                       "TER_TILE_Marble_Pattern_Border_B_1M_A",
                       "TER_TILE_Marble_Pattern_Border_B_1M_B",
                       "TER_TILE_Marble_Pattern_Border_B_1M_C",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_A",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_A_Dmg_A",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_A_Dmg_B",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_B",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_C",
                       "TER_TILE_Marble_Pattern_Border_B_Corner_Double_A",
                       "TER_TILE_Marble_Pattern_Border_B_Double_1M_A",
                       "TER_TILE_Marble_Pattern_Border_B_Double_Cap_A",
                       "TER_TILE_Marble_Pattern_Border_B_Square_Deco_A",
                       "TER_TILE_Parquet_A_1x1m_A",
                   }));
  // The parquet representative is of the common height, not the first.
  EXPECT_EQ(catalogue->pieces.at("TER_TILE_Parquet_A_1x1m_A").base_height, 0.0);
  // Pieces that aren't marble keep the height of their representative. The same vine that keeps
  // its orientation as a decoration has none here.
  EXPECT_EQ(catalogue->pieces.at("FOL_DECI_Vine_Flowers_A").base_height, 0.5);
  EXPECT_EQ(entity_property(catalogue->pieces.at("FOL_DECI_Vine_Flowers_A").entity, "orientation.z"), nullptr);
  // The marble tile is the parquet renamed; each border piece the level
  // lacks is the 1M_A piece renamed; one it has is its own.
  const GardenPiece& tile = catalogue->pieces.at("TER_TILE_Marble_Pattern_1x1m_A");
  EXPECT_EQ(entity_mesh(tile.entity), "TER_TILE_Marble_Pattern_1x1m_A");
  EXPECT_EQ(tile.base_height, 0.0);
  EXPECT_EQ(entity_mesh(catalogue->pieces.at("TER_TILE_Marble_Pattern_Border_B_Corner_C").entity),
            "TER_TILE_Marble_Pattern_Border_B_Corner_C");
  EXPECT_EQ(entity_mesh(catalogue->pieces.at("TER_TILE_Marble_Pattern_Border_B_Corner_B").entity),
            "TER_TILE_Marble_Pattern_Border_B_Corner_B");
}

// The level's own marble tile has scale 2 and the parquet none, so a missing `scale.x` shows which
// of them was copied. The border piece keeps its entity, but its height goes from 0.25 to 0.0.
TEST(GardenPieces, MarbleInTheLevelIsStillReplacedByTheParquetCopy) {
  std::vector<GameEntity> level = {wall_set({{0, 0, -1}}), inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0),
                                   inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 0, 0, 0.25),
                                   inanimate("TER_TILE_Marble_Pattern_1x1m_A", 0, 0, 0.5, {.scale_x = 2.0})};
  const auto catalogue = garden_pieces(level, {}, {});
  ASSERT_TRUE(catalogue);
  const GardenPiece& tile = catalogue->pieces.at("TER_TILE_Marble_Pattern_1x1m_A");
  EXPECT_EQ(entity_property(tile.entity, "scale.x"), nullptr);
  EXPECT_EQ(catalogue->pieces.at("TER_TILE_Marble_Pattern_Border_B_1M_A").base_height, 0.0);
}

// The scale makes the variant, while `tag` isn't part of it and only tells which entity was taken.
TEST(GardenPieces, RepresentativeIsTheFirstOfTheMostCommonVariant) {
  const auto piece_of = [](std::vector<GameEntity> extra) {
    std::vector<GameEntity> level = {wall_set({{0, 0, -1}}), inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0),
                                     inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 0, 0, 0.0)};
    level.insert(level.end(), extra.begin(), extra.end());
    auto catalogue = garden_pieces(level, {}, {});
    return catalogue->pieces.at("PROP_A").entity;
  };
  auto tagged = [](double scale, int tag) {
    GameEntity e = inanimate("PROP_A", 0, 0, 0.0, {.scale_x = scale});
    e.properties["group_id"] = int_value(tag);  // dropped by the copy
    e.properties["tag"] = int_value(tag);
    return e;
  };
  // Scale 1.0 occurs twice and 2.0 once, so the first of the pair, tag 2, is chosen.
  EXPECT_EQ(entity_property_int(piece_of({tagged(2.0, 1), tagged(1.0, 2), tagged(1.0, 3)}), "tag"), 2);
  // One of each is a tie, and the earlier entity stays.
  EXPECT_EQ(entity_property_int(piece_of({tagged(2.0, 1), tagged(1.0, 2)}), "tag"), 1);
}

// Floor is checked first, then the parquet tile, then the border piece. The level with no pieces
// lacks both tiles, yet its message names only the parquet.
TEST(GardenPieces, FailuresNameWhatIsMissing) {
  const std::string prefix = "the game's levels have changed: heroes1_18 has no ";
  const GameEntity parquet = inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0);
  const GameEntity border = inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 0, 0, 0.0);
  struct Case {
    const char* what;
    std::vector<GameEntity> level;
    std::string message;
  };
  // The three floor cases reach an empty floor in different ways: no cell below 0, a wall set over
  // the same cell, and a garden wall piece 0.125 from its centre.
  const Case cases[] = {
      {"only walls", {wall_set({{0, 0, 0}}), parquet, border}, prefix + "floor"},
      {"floor under walls", {wall_set({{0, 0, -1}, {0, 0, 0}}), parquet, border}, prefix + "floor"},
      {"floor under a garden wall",
       {wall_set({{0, 0, -1}}), inanimate("ARCH_EURO_Bldg_Wall_Garden_A", 0.125, 0, 0), parquet, border},
       prefix + "floor"},
      {"no pieces", {wall_set({{0, 0, -1}})}, prefix + "TER_TILE_Parquet_A_1x1m_A"},
      {"no border", {wall_set({{0, 0, -1}}), parquet}, prefix + "TER_TILE_Marble_Pattern_Border_B_1M_A"},
  };
  for (const Case& c : cases) {
    const auto catalogue = garden_pieces(c.level, {}, {});
    // Stops the test before `error()` is read from a result that holds a catalogue.
    ASSERT_FALSE(catalogue) << c.what;
    EXPECT_EQ(catalogue.error().text, c.message) << c.what;
  }
}

// There are two floor cells so that one is left when the other is walled in; with a single cell
// the call would fail for lack of floor.
TEST(GardenPieces, GardenWallsSnapOnlyWithinAQuarterCell) {
  const auto walled = [](double x, double y) {
    const std::vector<GameEntity> level = {wall_set({{2, 4, -1}, {3, 4, -1}}),
                                           inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0),
                                           inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 0, 0, 0.0),
                                           inanimate("ARCH_EURO_Bldg_Wall_Garden_A", x, y, 0.0)};
    return garden_pieces(level, {}, {})->floor_cells.size();
  };
  EXPECT_EQ(walled(3.2, 4.1), 1u);  // (3, 4) is a wall cell
  // 3.3 still snaps to column 3 but is 0.3 from its centre, so both cells stay floor.
  EXPECT_EQ(walled(3.3, 4.0), 2u);
}

// The parquet stands on the same cell but its mesh is ruled out, so the count is that of the added
// piece alone.
TEST(GardenPieces, DecorationHeightsAndKinds) {
  const auto decorations = [](GameEntity piece) {
    std::vector<GameEntity> level = {wall_set({{0, 0, -1}}), inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0),
                                     inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 5, 5, 0.0),
                                     std::move(piece)};
    return garden_pieces(level, {}, {})->floor_cells.at(0).decorations.size();
  };
  EXPECT_EQ(decorations(inanimate("PROP_A", 0, 0, 3.0)), 1u);
  EXPECT_EQ(decorations(inanimate("PROP_A", 0, 0, 3.01)), 0u);
  // An integer height goes through its own branch with the same limit of 3.
  EXPECT_EQ(decorations(entity("Inanimate").set("mesh", "PROP_A").set("position.z", 4)), 0u);
  // A height that is text can't be compared, so the piece is kept, whereas NaN is a number and
  // fails the comparison.
  EXPECT_EQ(decorations(entity("Inanimate").set("mesh", "PROP_A").set("position.z", "high")), 1u);
  EXPECT_EQ(decorations(entity("Inanimate").set("mesh", "PROP_A").set("position.z", std::nan(""))), 0u);
  // The mesh prefixes are only tested on a string, so a numeric mesh rules nothing out.
  EXPECT_EQ(decorations(entity("Inanimate").set("mesh", 7)), 1u);
  EXPECT_EQ(decorations(inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0)), 0u);
  EXPECT_EQ(decorations(inanimate("ARCH_EURO_Dungeon_Fence_A", 0, 0, 0.0)), 0u);
}

// A missing scale and one given as text both count as 100. -0.125 becomes -12.5 percent and rounds
// away from zero to -13.
TEST(GardenPieces, ScalePercentRoundsHalvesAwayFromZero) {
  EXPECT_EQ(scale_percent(entity("Inanimate"), 'x'), 100);
  EXPECT_EQ(scale_percent(entity("Inanimate").set("scale.x", "1"), 'x'), 100);
  EXPECT_EQ(scale_percent(entity("Inanimate").set("scale.y", 2), 'y'), 200);
  EXPECT_EQ(scale_percent(entity("Inanimate").set("scale.z", -0.125), 'z'), -13);
  EXPECT_EQ(scale_percent(entity("Inanimate").set("scale.z", std::nan("")), 'z'), 0);
}

// Builds the same 3 × 3 garden twice, once from whole wall sets and once from one set per cell in
// reverse, with the wall put in among them. The strings include both masks, so these are compared
// along with the order.
TEST(GardenPieces, FloorCellsComeOutInOneOrderWhateverTheWallSetOrder) {
  const std::vector<game::ThemeCell> cells = map_cells({"...", ".#.", "..."}, ".", -1);
  const GameEntity parquet = inanimate("TER_TILE_Parquet_A_1x1m_A", 0, 0, 0.0);
  const GameEntity border = inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", 0, 0, 0.0);
  const auto order = [&](std::vector<GameEntity> sets) {
    sets.push_back(parquet);
    sets.push_back(border);
    std::vector<std::string> out;
    // Held first: a range over a member of a temporary would outlive it.
    const auto pieces = garden_pieces(sets, {}, {});
    for (const GardenCell& c : pieces->floor_cells)
      out.push_back(fmt::format("{},{}:{}/{}", c.x, c.y, c.walled_sides, c.inner_corners));
    return out;
  };
  const auto whole = order({wall_set(cells), wall_set({{1, 1, 0}})});
  std::vector<GameEntity> split;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) split.push_back(wall_set({*it}, testing::WallOrigin::position));
  split.insert(split.begin() + 3, wall_set({{1, 1, 0}}));
  EXPECT_EQ(order(split), whole);
  // West and south of (0, 0) lie outside the box, which gives 4 + 8 = 12. Its other blocked
  // diagonals touch one of those sides, so only corner bit 0 remains.
  EXPECT_EQ(whole.front(), "0,0:12/1");  // the wall at (1, 1) is an inner corner
}

}  // namespace
}  // namespace tessaloom::game
