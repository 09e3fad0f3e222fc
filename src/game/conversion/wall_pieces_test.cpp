/*
 * Checks the piece lists of wall blocks against small hand-made layers: which neighbours count,
 * which pieces appear, where they stand and how they are turned. A layer is a map from cell to
 * look, and cells left out of it are open space. Several tests rest on the values position_unit
 * and position_quarter_turns give at certain cells, so a change to those draws shows up here as
 * well.
 */
#include "game/conversion/wall_pieces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/objects/position_random.h"

namespace tessaloom::game {
namespace {

using Looks = std::map<PlanCell, std::uint8_t>;

// "mesh@(x,y)/turns" per item.
std::vector<std::string> item_texts(const std::vector<PieceItem>& items) {
  std::vector<std::string> texts;
  for (const PieceItem& item : items) {
    // fmt writes a double in the shortest form that reads back the same, so the expected texts
    // have 0 for 0.0 and the full digits of the rail offset.
    texts.push_back(fmt::format("{}@({},{})/{}", item.piece->mesh, item.x, item.y, item.orientation.turns));
  }
  return texts;
}

TEST(SameLookMask, ComparesVariantsNotTheirGroup) {
  // Around look 0 at the centre, north and west match and set bits 1 and 2, giving 0b0110, while
  // look 1 to the east doesn't, though it is plain too. Asking for look 9 finds only the south,
  // bit 3.
  const Looks looks = {{{0, 0}, 0}, {{1, 0}, 1}, {{0, 1}, 0}, {{-1, 0}, 0}, {{0, -1}, 9}};
  EXPECT_EQ(same_look_mask(looks, {0, 0}, kSideOffsets, 0), 0b0110);
  EXPECT_EQ(same_look_mask(looks, {0, 0}, kSideOffsets, 9), 0b1000);
  EXPECT_EQ(same_look_mask(looks, {5, 5}, kSideOffsets, 0), 0);
}

TEST(WallPieceItems, LoneCathedralBlockHasSeventeenPiecesInOrder) {
  const Looks looks = {{{0, 0}, kCathedralWall}};
  const auto texts = item_texts(wall_piece_items(looks, 0, 0, kCathedralWall));
  // One core, then a wall base and a rail for each of four sides, then a column and a spire for
  // each of four corners: 1 + 8 + 8 = 17.
  const std::vector<std::string> expected = {
      "ISLE_Core_D@(0,0)/0",
      "ARCH_Cathedral_Wall_Base_A_1M_A@(-0.5,-0.5)/0",
      "ARCH_EURO_Castle_Rail_A@(-0.41463300585746765,-0.43)/3",
      "ARCH_Cathedral_Wall_Base_A_1M_A@(0.5,-0.5)/1",
      "ARCH_EURO_Castle_Rail_A@(0.43,-0.41463300585746765)/0",
      "ARCH_Cathedral_Wall_Base_A_1M_A@(0.5,0.5)/2",
      "ARCH_EURO_Castle_Rail_A@(0.41463300585746765,0.43)/1",
      "ARCH_Cathedral_Wall_Base_A_1M_A@(-0.5,0.5)/3",
      "ARCH_EURO_Castle_Rail_A@(-0.43,0.41463300585746765)/2",
      "ARCH_Cathedral_Buttress_Column_B@(0.5,0.5)/0",
      "ARCH_Cathedral_Buttress_Column_A_Spire_A@(0.5,0.5)/0",
      "ARCH_Cathedral_Buttress_Column_B@(-0.5,0.5)/0",
      "ARCH_Cathedral_Buttress_Column_A_Spire_A@(-0.5,0.5)/0",
      "ARCH_Cathedral_Buttress_Column_B@(-0.5,-0.5)/0",
      "ARCH_Cathedral_Buttress_Column_A_Spire_A@(-0.5,-0.5)/0",
      "ARCH_Cathedral_Buttress_Column_B@(0.5,-0.5)/0",
      "ARCH_Cathedral_Buttress_Column_A_Spire_A@(0.5,-0.5)/0",
  };
  EXPECT_EQ(texts, expected);
}

TEST(WallPieceItems, CathedralNeighboursShareSidesAndColumns) {
  const auto count = [](const std::vector<PieceItem>& items, std::string_view mesh) {
    return std::count_if(items.begin(), items.end(), [&](const PieceItem& i) { return i.piece->mesh == mesh; });
  };
  // Side by side, east and west: the west block loses its east wall and the
  // two columns at that side.
  const Looks pair = {{{0, 0}, kCathedralWall}, {{1, 0}, kCathedralWall}};
  const auto west = wall_piece_items(pair, 0, 0, kCathedralWall);
  EXPECT_EQ(count(west, "ARCH_Cathedral_Wall_Base_A_1M_A"), 3);
  EXPECT_EQ(count(west, "ARCH_Cathedral_Buttress_Column_B"), 2);
  EXPECT_EQ(count(west, "ARCH_EURO_Castle_Rail_A"), 3);
  for (const PieceItem& item : west) {
    if (item.piece->mesh == "ARCH_EURO_Castle_Rail_A") {
      // The east rail would sit at x = 0.43; the three that remain are at -0.41, 0.41 and -0.43.
      EXPECT_LT(item.x, 0.43);  // none on the shared side
    }
  }

  // Touching at a corner: the southern block leaves it to the northern one.
  const Looks corner = {{{0, 0}, kCathedralWall}, {{1, 1}, kCathedralWall}};
  const auto columns_at = [&](std::int64_t x, std::int64_t y, double cx, double cy) {
    const auto items = wall_piece_items(corner, x, y, kCathedralWall);
    return std::count_if(items.begin(), items.end(), [&](const PieceItem& i) {
      return i.piece->mesh == "ARCH_Cathedral_Buttress_Column_B" && i.x == cx && i.y == cy;
    });
  };
  // The point (0.5, 0.5) is the southern block's north-east corner, skipped because dy is 1 there,
  // and also the northern block's south-west corner, where dy is -1 and the column is placed at 1
  // - 0.5.
  EXPECT_EQ(columns_at(0, 0, 0.5, 0.5), 0);
  EXPECT_EQ(columns_at(1, 1, 0.5, 0.5), 1);

  // A temple or plain block beside it is another look.
  const Looks mixed = {{{0, 0}, kCathedralWall}, {{1, 0}, kTempleWall}};
  EXPECT_EQ(count(wall_piece_items(mixed, 0, 0, kCathedralWall), "ARCH_Cathedral_Wall_Base_A_1M_A"), 4);
}

TEST(WallPieceItems, TempleTopsFollowTheirTempleNeighbours) {
  struct Case {
    std::vector<PlanCell> neighbours;
    std::string mesh;
    std::uint8_t turns;
  };
  // At (0, 0) the plain top's turns: u(202) < 0.5 there, so 0 + b.
  ASSERT_LT(position_unit(0, 0, 0, 202), 0.5);
  const std::vector<Case> cases = {
      {{}, "ARCH_DRAG_TempleTop_A_Solo", 0},
      {{{1, 0}}, "ARCH_DRAG_TempleTop_A_Cap", 2},
      {{{0, 1}}, "ARCH_DRAG_TempleTop_A_Cap", 3},
      {{{-1, 0}}, "ARCH_DRAG_TempleTop_A_Cap", 0},
      {{{0, -1}}, "ARCH_DRAG_TempleTop_A_Cap", 1},
      {{{1, 0}, {0, 1}}, "ARCH_DRAG_TempleTop_A_Corner", 1},
      {{{0, 1}, {-1, 0}}, "ARCH_DRAG_TempleTop_A_Corner", 2},
      {{{1, 0}, {0, -1}}, "ARCH_DRAG_TempleTop_A_Corner", 0},
      {{{-1, 0}, {0, -1}}, "ARCH_DRAG_TempleTop_A_Corner", 3},
      {{{0, 1}, {0, -1}}, "ARCH_DRAG_TempleTop_A", 1},
      {{{1, 0}, {-1, 0}}, "ARCH_DRAG_TempleTop_A", 0},
      {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, "ARCH_DRAG_TempleTop_A", 0},
  };
  for (const Case& c : cases) {
    Looks looks = {{{0, 0}, kTempleWall}};
    for (const PlanCell& n : c.neighbours) looks[n] = kTempleWall;
    const auto items = wall_piece_items(looks, 0, 0, kTempleWall);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].piece->mesh, "ARCH_DRAG_A");
    EXPECT_EQ(items[0].orientation.turns, position_quarter_turns(0, 0, 0, 0));
    EXPECT_EQ(items[1].piece->mesh, c.mesh) << c.neighbours.size();
    EXPECT_EQ(items[1].orientation.turns, c.turns) << c.mesh << " " << c.neighbours.size();
  }
  // Where u(202) is at least a half the plain top turns two more.
  ASSERT_GE(position_unit(2, 1, 0, 202), 0.5);
  const Looks north_south = {{{2, 1}, kTempleWall}, {{2, 2}, kTempleWall}, {{2, 0}, kTempleWall}};
  // Two turns from the draw and one for the north to south line make 3.
  EXPECT_EQ(wall_piece_items(north_south, 2, 1, kTempleWall)[1].orientation.turns, 3);
}

TEST(WallPieceItems, PlainBlocksTakeTheAlternativeForAboutOneCellInFive) {
  int alternatives = 0;
  for (std::int64_t x = 0; x < 20; ++x) {
    for (std::int64_t y = 0; y < 20; ++y) {
      const auto items = wall_piece_items({{{x, y}, 3}}, x, y, 3);
      // Stops the test here on an empty list, before items[0] is read.
      ASSERT_EQ(items.size(), 1u);
      if (items[0].piece->mesh == "ARCH_TECH_Block_1x1M_A") ++alternatives;
      EXPECT_EQ(items[0].orientation.turns, position_quarter_turns(x, y, 0, 0));
      // 2592 belongs to plain colour 3 alone, so this also shows that the look picks its own row
      // of the table.
      EXPECT_EQ(items[0].piece->entity_flags, 2592);
    }
  }
  // 78 of 400 is 0.195, close to the limit of 0.2. The count can be exact because the draw goes by
  // the cell.
  EXPECT_EQ(alternatives, 78);  // of 400
  // Looks 8 and 12 are neither plain (0 to 7) nor cathedral (9) nor temple (11).
  EXPECT_TRUE(wall_piece_items({}, 0, 0, 8).empty());
  EXPECT_TRUE(wall_piece_items({}, 0, 0, 12).empty());
}

TEST(KeepBuriedWallPiece, KeepsOnlyWhatHoldsTheBlocksAbove) {
  // These two lines cover both plain meshes: false gives the one ending in B, true the one ending
  // in A, and the filter's prefix matches both.
  EXPECT_TRUE(keep_buried_wall_piece(plain_block_piece(0, false)));
  EXPECT_TRUE(keep_buried_wall_piece(plain_block_piece(7, true)));
  EXPECT_TRUE(keep_buried_wall_piece(temple_piece("base")));
  EXPECT_TRUE(keep_buried_wall_piece(cathedral_piece("wall base")));
  EXPECT_TRUE(keep_buried_wall_piece(cathedral_piece("column")));
  for (const std::string_view name : {"core", "rail", "spire"}) {
    EXPECT_FALSE(keep_buried_wall_piece(cathedral_piece(name))) << name;
  }
  // temple_piece has no test for "top"; the name reaches the plain top through the fallback.
  for (const std::string_view name : {"top", "solo", "cap", "corner"}) {
    EXPECT_FALSE(keep_buried_wall_piece(temple_piece(name))) << name;
  }
}

}  // namespace
}  // namespace tessaloom::game
