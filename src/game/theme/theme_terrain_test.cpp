/*
 * Checks the terrain decorations from small patches of cells to whole placement lists. The helpers
 * plain, always and patch build pieces, rules and cells whose chance, jitter and spread leave
 * nothing open but piece, direction and angle, so the expected lists can be written out in full.
 * Placements compare exactly, including the address of their piece, so the expected values must
 * point into the very rules passed to theme_terrain. Other tests cover the fitting alone and the
 * contents of the three detail lists.
 */
#include "game/theme/theme_terrain.h"

#include <gtest/gtest.h>

#include "game/theme/detail_lists.h"

namespace tessaloom::game {
namespace {

// A piece without a footprint fits wherever its origin's cell is allowed.
ThemePiece plain(std::string mesh) {
  // Scale stays 1 and the centre offset 0, so the piece's origin lands exactly on the chosen spot.
  ThemePiece piece;
  piece.mesh = std::move(mesh);
  return piece;
}

// Chance 1 passes every draw, and with no jitter or spread the spot stays on its point and the
// factor is exactly `scale` before any shrinking.
TerrainRule always(TerrainKind kind, std::vector<ThemePiece> pieces, double scale = 1.0) {
  return {kind, 1, 0.0, std::move(pieces), 1.0, scale, 0.0, 1};
}

// Lists the cells row by row with x fastest, which is also the order of the expected placements. A
// flagged pair outside the rectangle has no effect.
std::vector<TerrainCell> patch(std::int64_t x0, std::int64_t y0, std::int64_t w, std::int64_t h,
                               std::set<std::pair<std::int64_t, std::int64_t>> flagged) {
  std::vector<TerrainCell> cells;
  for (std::int64_t y = y0; y < y0 + h; ++y)
    for (std::int64_t x = x0; x < x0 + w; ++x) cells.push_back({x, y, flagged.contains({x, y})});
  return cells;
}

TEST(ThemeTerrain, CobblestoneAroundTwoWallCellsAwayFromTheOrigin) {
  // 4 × 3 floor cells from (5, −8) with walls at (6, −7) and (7, −6), worked
  // in python3 from the rules: an edge pile, a loose pile, the two corner
  // piles where the walls touch, and an edge pile that fits only at 0.7.
  const auto rules = cobblestone_floor_details();
  const auto cells = patch(5, -8, 4, 3, {{6, -7}, {7, -6}});
  // The first pile's spot is (6, −7.5), and its centre offset moves the origin by 0.035 to x =
  // 5.965. The last one is shrunk to 0.7 and turned a quarter, so the same offset becomes 0.0245
  // along y. The two corner piles share the point (6.5, −6.5): cell (7, −7) reaches it from one
  // side and (6, −6) from the other.
  const std::vector<TerrainPlacement> expected = {
      {PieceOrientation::quarter_turns(0), &rules[1].pieces[0], {5.965, -7.5}, 1.0},
      {PieceOrientation::angle(111.92761390675615), &rules[2].pieces[1], {7.121672161731927, -8.091935897297882},
       0.9801669890486457},
      {PieceOrientation::quarter_turns(0), &rules[0].pieces[0], {6.5, -6.5}, 1.0},
      {PieceOrientation::quarter_turns(2), &rules[0].pieces[0], {6.5, -6.5}, 1.0},
      {PieceOrientation::quarter_turns(1), &rules[1].pieces[0], {7.5, -6.0245}, 0.7},
  };
  EXPECT_EQ(theme_terrain(rules, cells), expected);
  // The same cells one column further choose for themselves.
  EXPECT_NE(theme_terrain(rules, patch(6, -8, 4, 3, {{7, -7}, {8, -6}})).size(), 0u);
}

TEST(ThemeTerrain, TheSameRulesAndCellsGiveTheSamePlacements) {
  // Both runs use the same `rules` object, as a second copy would have its pieces at other
  // addresses and compare unequal.
  for (const auto rules : {cobblestone_floor_details(), parquet_floor_details(), temple_top_details()}) {
    std::set<std::pair<std::int64_t, std::int64_t>> flagged;
    // The remainder keeps the sign of i, so the flagged y values run from −4 to 4 at most and stay
    // inside the patch, on both sides of zero.
    for (std::int64_t i = -9; i < 9; i += 2) flagged.insert({i, (i * 7) % 5});
    const auto cells = patch(-10, -6, 20, 12, flagged);
    const auto first = theme_terrain(rules, cells);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(theme_terrain(rules, cells), first);
  }
}

TEST(ThemeTerrain, CornersAndEdgesTakeOnePieceACellInRuleOrder) {
  // Flagged (0, 0) and (1, 1): (1, 0) has them west and north (pattern 0),
  // (0, 1) south and east (pattern 2), (2, 1) only west. Worked in python3.
  const auto cells = patch(0, 0, 3, 2, {{0, 0}, {1, 1}});
  const std::vector<TerrainRule> corner_first = {always(TerrainKind::Corner, {plain("corner")}),
                                                 always(TerrainKind::Edge, {plain("edge")})};
  const auto& c = corner_first;
  // Cell (1, 0) places its corner piece at (1 − 0.5, 0 + 0.5), and (0, 1) reaches the same point
  // from its other side. Both are then closed to the edge rule, which is left with (2, 1).
  EXPECT_EQ(theme_terrain(corner_first, cells),
            (std::vector<TerrainPlacement>{
                {PieceOrientation::quarter_turns(0), &c[0].pieces[0], {0.5, 0.5}, 1.0},
                {PieceOrientation::quarter_turns(2), &c[0].pieces[0], {0.5, 0.5}, 1.0},
                {PieceOrientation::quarter_turns(1), &c[1].pieces[0], {1.5, 1.0}, 1.0},
            }));
  const std::vector<TerrainRule> edge_first = {always(TerrainKind::Edge, {plain("edge")}),
                                               always(TerrainKind::Corner, {plain("corner")})};
  const auto& e = edge_first;
  // With the edge rule first, (1, 0) and (0, 1) each have two flagged neighbours to choose from;
  // the draws pick west and south. Each cell then already has its piece, so no corner piece
  // appears.
  EXPECT_EQ(theme_terrain(edge_first, cells),
            (std::vector<TerrainPlacement>{
                {PieceOrientation::quarter_turns(1), &e[0].pieces[0], {0.5, 0.0}, 1.0},
                {PieceOrientation::quarter_turns(2), &e[0].pieces[0], {0.0, 0.5}, 1.0},
                {PieceOrientation::quarter_turns(1), &e[0].pieces[0], {1.5, 1.0}, 1.0},
            }));

  // Without flags only loose rules act; a flagged cell gets none of them.
  const std::vector<TerrainRule> every_kind = {always(TerrainKind::Scatter, {plain("scatter")}),
                                               always(TerrainKind::Edge, {plain("edge")}),
                                               always(TerrainKind::Corner, {plain("corner")}),
                                               always(TerrainKind::Loose, {plain("loose")})};
  // Edge and corner rules find no flagged neighbour here and Scatter needs a flagged cell, so each
  // of the four cells gets just its loose piece.
  const auto unflagged = theme_terrain(every_kind, patch(0, 0, 2, 2, {}));
  ASSERT_EQ(unflagged.size(), 4u);
  for (const auto& p : unflagged) EXPECT_EQ(p.piece->mesh, "loose");
  const auto flagged = theme_terrain(every_kind, patch(0, 0, 1, 1, {{0, 0}}));
  ASSERT_EQ(flagged.size(), 1u);
  EXPECT_EQ(flagged[0].piece->mesh, "scatter");
}

TEST(ThemeTerrain, PilesShrinkToFitOrAreLeftOutAndLaterRulesStillRun) {
  // LeafPile_B, turned by each cell's angle, on a single row of two cells;
  // worked in python3.
  const ThemePiece pile = plain("TER_DET_LeafPile_B");
  // The allowed area is one cell high, y from −0.5 up to 0.5, so the angle decides how large a
  // pile may be.
  const auto cells = patch(0, 0, 2, 1, {});
  const std::vector<TerrainRule> shrinks = {always(TerrainKind::Loose, {pile}, 0.55)};
  // The sizes are 0.55 · 0.7 = 0.385 and 0.55 · 0.85 = 0.4675. The two cells differ only because
  // their piles are turned differently.
  EXPECT_EQ(theme_terrain(shrinks, cells),
            (std::vector<TerrainPlacement>{
                {PieceOrientation::angle(342.59713996822586), &shrinks[0].pieces[0], {0.0, 0.0}, 0.385},
                {PieceOrientation::angle(259.3464681188883), &shrinks[0].pieces[0], {1.0, 0.0}, 0.4675},
            }));

  // At 0.6 the pile on (0, 0) fits at none of the sizes; the next rule still places its pebble there.
  const std::vector<TerrainRule> too_big = {always(TerrainKind::Loose, {pile}, 0.6),
                                            always(TerrainKind::Loose, {plain("pebble")})};
  const auto& t = too_big;
  // The pile on (1, 0) keeps the angle it had above, since the scale takes no part in that draw,
  // and now fits at 0.6 · 0.85 = 0.51. The pebbles belong to the second rule, so they draw from
  // other streams and get other angles.
  EXPECT_EQ(theme_terrain(too_big, cells),
            (std::vector<TerrainPlacement>{
                {PieceOrientation::angle(171.32857170836738), &t[1].pieces[0], {0.0, 0.0}, 1.0},
                {PieceOrientation::angle(259.3464681188883), &t[0].pieces[0], {1.0, 0.0}, 0.51},
                {PieceOrientation::angle(324.72865971271966), &t[1].pieces[0], {1.0, 0.0}, 1.0},
            }));
}

TEST(ThemeTerrain, AGroupSharesOnePieceChoice) {
  // Seven pieces make it unlikely that two blocks agree by chance, though here blocks (1, 1) and
  // (−1, −1) do draw the same one.
  std::vector<ThemePiece> pieces;
  for (int i = 0; i < 7; ++i) pieces.push_back(plain("piece " + std::to_string(i)));
  TerrainRule rule = always(TerrainKind::Loose, pieces);
  rule.group = 3;
  const std::vector<TerrainRule> rules = {rule};
  // In blocks of 3, (0, 0) and (2, 2) belong together, as do (−1, −1) and (−3, −3), while (−4, −4)
  // starts the next block. Truncating division would wrongly join (−1, −1) to (0, 0).
  const std::vector<TerrainCell> cells = {{0, 0, false}, {2, 2, false}, {3, 3, false},
                                          {-1, -1, false}, {-3, -3, false}, {-4, -4, false}};
  const auto placed = theme_terrain(rules, cells);
  ASSERT_EQ(placed.size(), 6u);
  // Worked in python3: groups (0, 0) → 4, (1, 1) → 5, (−1, −1) → 5, (−2, −2) → 1.
  const char* expected[] = {"piece 4", "piece 4", "piece 5", "piece 5", "piece 5", "piece 1"};
  for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].piece->mesh, expected[i]) << i;
}

TEST(FitDetailPiece, TriesThreeSizesOfTheGivenScale) {
  const CellSet one_cell = {{0, 0}};
  ThemePiece pile = plain("TER_DET_LeafPile_B");
  // Ignores the size it is given, so the pile shrinks around a fixed point.
  const auto at_centre = [](double) { return std::array<double, 2>{0.0, 0.0}; };
  // Unturned on one cell, 0.998·t must stay within half a cell: of 0.7,
  // 0.85·0.7 and 0.7·0.7 only the last fits.
  const auto fit = fit_detail_piece(one_cell, pile, PieceOrientation::quarter_turns(0), at_centre, 0.7);
  ASSERT_TRUE(fit);
  // This is 0.7 · 0.7 as a double; the comparison is exact, so the factor must be computed as that
  // one product.
  EXPECT_EQ(fit->scale, 0.48999999999999994);
  // From 1.0 the smallest try is 0.7, which needs 0.6986 and is still too wide for half a cell.
  EXPECT_FALSE(fit_detail_piece(one_cell, pile, PieceOrientation::quarter_turns(0), at_centre, 1.0));
  // Without a footprint the origin's cell decides: (0.5, 0) rounds to (1, 0).
  EXPECT_FALSE(fit_detail_piece(one_cell, plain("x"), {}, [](double) { return std::array<double, 2>{0.5, 0}; }, 1));
  // A cell includes its lower border and not its upper one: −0.5 rounds to 0, where 0.5 above went
  // to 1.
  EXPECT_TRUE(fit_detail_piece(one_cell, plain("x"), {}, [](double) { return std::array<double, 2>{-0.5, 0.4}; }, 1));
}

TEST(DetailLists, HoldTheirRulesAndFourteenPieces) {
  const auto cobble = cobblestone_floor_details();
  const auto parquet = parquet_floor_details();
  const auto temple = temple_top_details();
  ASSERT_EQ(cobble.size(), 4u);
  ASSERT_EQ(parquet.size(), 3u);
  ASSERT_EQ(temple.size(), 1u);
  struct Row {
    // Points into the lists above, which must stay alive and unchanged while the rows are used.
    const ThemePiece* piece;
    std::string_view mesh, level;
    Int128 flags;
    std::size_t materials, textures;
    double base_height;
  };
  const Row rows[] = {
      {&cobble[0].pieces[0], "TER_DET_LeafPile_B", "heroes1_17", 1536, 2, 7, 0.01},
      {&cobble[0].pieces[1], "TER_DET_LeafPile_D", "heroes1_18", 1536, 2, 7, 0.01},
      {&cobble[1].pieces[0], "TER_DET_LeafPile_O", "heroes1_17", 1536, 2, 7, 0.01},
      {&cobble[1].pieces[1], "TER_DET_LeafPile_I", "beam_sisters", 1536, 2, 7, 0.01},
      {&cobble[1].pieces[2], "TER_DET_LeafPile_N", "beam_sisters", 1536, 2, 7, 0.01},
      {&cobble[2].pieces[0], "TER_DET_LeafPile_P", "endpoint_weapon", 1536, 2, 7, 0.01},
      {&cobble[2].pieces[1], "TER_DET_LeafPile_P", "endpoint_weapon", 1536, 2, 7, 0.01},
      {&cobble[3].pieces[0], "ISLE_StoneInsert_Pebble_G", "heroes1_17", 512, 1, 3, 0.01},
      {&cobble[3].pieces[1], "ISLE_StoneInsert_Pebble_A", "heroes2_2", 512, 1, 3, 0.01},
      {&parquet[0].pieces[0], "ISLE_StoneInsert_Pebble_A", "bottom_bridge_v2", 512, 1, 3, 0.01},
      {&parquet[0].pieces[1], "ISLE_StoneInsert_Pebble_B", "bottom_bridge_tall", 512, 1, 3, 0.01},
      {&parquet[1].pieces[0], "TER_DET_LeafScatter_A", "falling_blocker_v3", 2560, 1, 4, 0.01},
      {&parquet[2].pieces[0], "TER_DET_LeafPile_L", "pillars", 2560, 2, 7, 0.01},
      {&temple[0].pieces[0], "FOL_FORE_Monstera_A", "skip_wand_v6", 512, 1, 5, 1.2},
  };
  for (const Row& row : rows) {
    // Adds the mesh to any failure in this pass, as the checks below don't name the row.
    SCOPED_TRACE(row.mesh);
    EXPECT_EQ(row.piece->mesh, row.mesh);
    EXPECT_EQ(row.piece->source_level, row.level);
    EXPECT_TRUE(row.piece->entity_flags == row.flags);
    EXPECT_EQ(row.piece->materials, std::vector<std::string>(row.materials, ""));
    EXPECT_EQ(row.piece->textures.size(), row.textures);
    EXPECT_EQ(row.piece->base_height, row.base_height);
  }
  EXPECT_NE(cobble[2].pieces[0], cobble[2].pieces[1]);  // the same mesh in two tints
  EXPECT_TRUE(parquet[2].pieces[0].tint_b.has_value());
  EXPECT_FALSE(cobble[0].pieces[0].tint_b.has_value());
  // Blocks of 3 × 3 cells share one of this rule's three piles.
  EXPECT_EQ(cobble[1].group, 3);
  // Scatter acts only on flagged cells, so a temple top must be passed with its cells flagged to
  // get plants, and each such cell tries one.
  EXPECT_EQ(temple[0].kind, TerrainKind::Scatter);
  EXPECT_EQ(temple[0].copies, 1);
}

}  // namespace
}  // namespace tessaloom::game
