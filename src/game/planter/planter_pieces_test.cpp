/*
 * Runs planter_pieces on a small L-shaped fixture level and checks the catalogue it gives, down to
 * the order of cells and pieces. Other tests change a copy of that level, so that one stage comes
 * out empty or one more piece is offered, and look at the error or the piece count. The two
 * helpers that choose a side and a home cell are also tested directly, mainly on ties. A last test
 * sends the entities through their byte form and expects the same catalogue.
 */
#include "game/planter/planter_pieces.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>

#include "game/planter/fit_planter_cell.h"
#include "game/planter/planter_geometry.h"
#include "game/theme/piece_readers.h"
#include "game/entities/decoded_entities.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::inanimate;

// Puts a cell on one line so that a whole catalogue can be compared at once. Mesh names are cut to
// 12 characters and a side follows as @n, so a corner piece and a plain wall can read the same;
// the boxes are checked separately.
std::string describe_cell(const PlanterCell& cell) {
  std::string line = fmt::format("({}, {}) nb {} lined {}:", cell.x, cell.y, cell.neighbours, cell.lined);
  for (const PlanterPiece& p : cell.pieces) {
    line += " " + entity_mesh(p.template_entity).substr(0, 12);
    if (p.side) line += fmt::format("@{}", *p.side);
  }
  return line;
}

TEST(PlanterPieces, TheFixtureCatalogue) {
  const GameLevel level = testing::planter_level(testing::kPlanterMap);
  const auto catalogue = planter_pieces(level.entities, level.textures, level.meshes);
  ASSERT_TRUE(catalogue) << catalogue.error().text;
  std::vector<std::string> cells;
  for (const PlanterCell& c : catalogue->cells) cells.push_back(describe_cell(c));
  // The L's corner (0, 0) lined on −x and −y with its Corner_Out_A (side 3:
  // on the diagonal the later side wins), the middle of the run lined on
  // ±y, the two run ends on their three open sides, then their fill cells.
  const std::string fill = "ARCH_EURO_Ga ARCH_EURO_Ga FOL_DECI_Vin";
  // The masks have one bit for each side, from bit 0 for +x to bit 3 for −y. So nb 4 at (2, 0) is
  // its neighbour on −x, and lined 11 is 1 + 2 + 8, the three open sides.
  EXPECT_EQ(cells, (std::vector<std::string>{
                       "(0, 0) nb 3 lined 12: " + fill +
                           " ARCH_Academy@2 ARCH_MOR_Tri@2 FOL_DECI_Vin@2 ARCH_Academy@3 ARCH_MOR_Tri@3"
                           " FOL_DECI_Vin@3 ARCH_Academy@3",
                       "(1, 0) nb 5 lined 10: " + fill +
                           " ARCH_Academy@1 ARCH_MOR_Tri@1 FOL_DECI_Vin@1 ARCH_Academy@3 ARCH_MOR_Tri@3 FOL_DECI_Vin@3",
                       "(2, 0) nb 4 lined 11: " + fill +
                           " ARCH_Academy@0 ARCH_MOR_Tri@0 FOL_DECI_Vin@0 ARCH_Academy@1 ARCH_MOR_Tri@1"
                           " FOL_DECI_Vin@1 ARCH_Academy@3 ARCH_MOR_Tri@3 FOL_DECI_Vin@3",
                       "(0, 1) nb 8 lined 7: " + fill +
                           " ARCH_Academy@0 ARCH_MOR_Tri@0 FOL_DECI_Vin@0 ARCH_Academy@1 ARCH_MOR_Tri@1"
                           " FOL_DECI_Vin@1 ARCH_Academy@2 ARCH_MOR_Tri@2 FOL_DECI_Vin@2",
                       // The flowers of (2, 0) reach 1.127 toward its neighbour.
                       "(2, 0) nb 0 lined 0: ARCH_EURO_Ga ARCH_EURO_Ga",
                       "(0, 1) nb 0 lined 0: " + fill,
                   }));
  // The indices below follow the listing above: 0 to 2 are the pieces without a side, 3 is the
  // wall and 4 the trim of side 1. Another order of entities in the fixture would shift them.
  const PlanterCell& middle = catalogue->cells[1];
  // Trims sit at 1.398 and reach 0.45; walls' faces at 0.55.
  EXPECT_EQ(middle.pieces[4].z, 1.398);
  // box[3] is the high y, the outer face on side 1.
  EXPECT_NEAR(middle.pieces[4].box[3], 0.45, 1e-12);
  EXPECT_NEAR(middle.pieces[3].box[3], 0.55, 1e-12);
  // The hedge of the middle meets both neighbours and keeps 0.39 off the walls.
  EXPECT_NEAR(middle.pieces[0].box[0], -0.5, 1e-12);
  EXPECT_NEAR(middle.pieces[0].box[2], 0.5, 1e-12);
  EXPECT_NEAR(middle.pieces[0].box[1], -0.39, 1e-12);
  EXPECT_NEAR(middle.pieces[0].box[3], 0.39, 1e-12);
  // The run end (2, 0): neighbour on −x, lined +x.
  EXPECT_NEAR(catalogue->cells[2].pieces[0].box[0], -0.5, 1e-12);
  // Only a limit is checked on the lined side, while the side with the neighbour has to be met
  // exactly.
  EXPECT_LE(catalogue->cells[2].pieces[0].box[2], 0.39);
  // Fill cells clamp to ±0.39 on every side.
  EXPECT_NEAR(catalogue->cells[4].pieces[0].box[0], -0.39, 1e-12);

  // Straight sides: the middle cell's two, trims stretched to ±0.45.
  ASSERT_EQ(catalogue->straight.size(), 2u);
  // Both sides come from one cell, where the search goes through the sides upwards.
  EXPECT_EQ(catalogue->straight[0].side, 1);
  EXPECT_EQ(catalogue->straight[1].side, 3);
  for (const StraightSide& side : catalogue->straight) {
    // Wall, trim and vine in the cell's own order, so index 1 is the trim.
    ASSERT_EQ(side.pieces.size(), 3u);
    EXPECT_NEAR(side.pieces[1].box[0], -0.45000000000000007, 1e-12);
    EXPECT_NEAR(side.pieces[1].box[2], 0.45000000000000007, 1e-12);
  }
  EXPECT_EQ(entity_mesh(catalogue->corner.piece.template_entity), kCornerOutA);
  // Lined on −x and −y, the corner has its box centre below zero on both axes, which is quadrant
  // 2.
  EXPECT_EQ(catalogue->corner.quadrant, 2);

  // The trim pair from side 1, made before the stretch to ±0.45: the wall
  // (depth 0.361) reaches d = 0.5 − 0.55 + 0.361, the trim (depth 0.104)
  // d = 0.5 − 0.45 + 0.104.
  const TrimPair& pair = catalogue->trim_pair;
  // The first straight side with both a wall and a trim is taken, here the first of all.
  EXPECT_EQ(pair.side, 1);
  ASSERT_EQ(pair.low.size(), 2u);
  ASSERT_EQ(pair.high.size(), 2u);
  // This gives dw = 0.311 and dt = 0.154, so the low wall spans −0.811 to −0.5 and the high trim
  // ends at 0.654.
  const double dw = 0.5 - 0.55 + 0.361, dt = 0.5 - 0.45000000000000007 + (0.45000000000000007 - 0.346);
  EXPECT_NEAR(pair.low[0].box[0], -0.5 - dw, 1e-9);
  EXPECT_NEAR(pair.low[0].box[2], -0.5, 1e-9);
  EXPECT_NEAR(pair.high[0].box[0], 0.5, 1e-9);
  EXPECT_NEAR(pair.high[0].box[2], 0.5 + dw, 1e-9);
  EXPECT_NEAR(pair.low[1].box[0], -0.5 - dt, 1e-9);
  EXPECT_NEAR(pair.high[1].box[2], 0.5 + dt, 1e-9);
  // The wall always comes first in low and high, the trim second.
  EXPECT_TRUE(is_wall_1m(pair.low[0]) && is_trim(pair.low[1]));
  EXPECT_EQ(catalogue->textures, level.textures);
}

// Where a piece's box centre stands in the level.
std::array<double, 2> centre_of(const GameEntity& e) {
  // Repeats the sum of footprint_centre, which is local to planter_pieces.cpp. A change there has
  // to be made here too, or without and long_vines would pick other pieces than the catalogue
  // assigns.
  double x = read_number(e, "position.x"), y = read_number(e, "position.y");
  if (const auto box = planter_mesh_bounds(entity_mesh(e))) {
    const Offset3 c = entity_scale_orientation(
        e, {(box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2, (box->min[2] + box->max[2]) / 2});
    x += c[0], y += c[1];
  }
  return {x, y};
}

// The fixture without the pieces of (cx, cy) whose mesh begins with prefix.
std::vector<GameEntity> without(std::vector<GameEntity> entities, std::int64_t cx, std::int64_t cy,
                                std::string_view prefix) {
  // The square includes its edges, so a piece centred exactly between two cells goes with either.
  // The entities come in by value and the caller's level stays whole for the next case.
  std::erase_if(entities, [&](const GameEntity& e) {
    const auto c = centre_of(e);
    return entity_mesh(e).starts_with(prefix) && std::abs(c[0] - double(cx)) <= 0.5 &&
           std::abs(c[1] - double(cy)) <= 0.5;
  });
  return entities;
}

// Each case breaks one stage, except the one without corner and trim, which breaks two to show
// that the corner is reported first.
TEST(PlanterPieces, FailuresInTheirOrder) {
  const std::vector<GameEntity> level = testing::planter_level(testing::kPlanterMap).entities;
  // Without wall cells no hedge can mark a planter cell, so no piece finds a home.
  const auto no_walls = [&] {
    auto e = level;
    std::erase_if(e, [](const GameEntity& g) { return g.type_name == "Wall_Set"; });
    return e;
  };
  const auto hedges_outside = [&] {
    auto e = level;
    // Relies on the wall set being the first entity of the fixture. The new cell (7, 7) has no
    // hedge over it, and the hedges have no wall cell under them.
    e.front() = testing::wall_set({{7, 7, 0}});
    return e;
  };
  const auto middle_unlined = [&] {
    // The middle cell keeps its neighbours on ±x, but its lining no longer fills the other two
    // sides, and no other cell of the fixture is straight.
    auto e = without(level, 1, 0, kPlanterWallPrefix);
    return e;
  };
  // Both lined sides of the middle cell have to fail, as one usable side would be enough for the
  // catalogue to go on. The new x lies 0.35 from the cell's centre.
  const auto long_vines = [&] {
    auto e = level;
    // The middle cell's vine walls reaching 0.723 along x: only moved by
    // the fitting, they stay past 0.65.
    for (GameEntity& g : e)
      if (entity_mesh(g).starts_with(kVineWallPrefix) && std::abs(centre_of(g)[0] - 1.0) < 0.1)
        g.properties["position.x"] = float_value(1.35);
    return e;
  };
  struct Case {
    const char* what;
    std::vector<GameEntity> entities;
    const char* missing;
  };
  const Case cases[] = {
      {"no wall set", no_walls(), "planters"},
      {"hedges outside the walls", hedges_outside(), "planters"},
      {"the straight run unlined", middle_unlined(), "straight planters"},
      {"vine walls too long for a straight side", long_vines(), "straight planters"},
      {"no corner piece", without(level, 0, 0, kCornerOutA), "planter corner"},
      {"no corner and no trim", without(without(level, 0, 0, kCornerOutA), 1, 0, kTrimPrefix), "planter corner"},
      {"no trim on the straight run", without(level, 1, 0, kTrimPrefix), "straight planter with a trim"},
  };
  for (const Case& c : cases) {
    const auto got = planter_pieces(c.entities, {}, {});
    // Has to stop the test here, since the next line reads the error.
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error().text, fmt::format("the game's levels have changed: buff_explorer has no {}", c.missing))
        << c.what;
  }
}

TEST(PlanterPieces, NearestCellAndSide) {
  const PlanterCellSet cells = {{2, 3}, {2, 4}};
  using Cell = std::optional<std::pair<std::int64_t, std::int64_t>>;
  // (2, 4) is 0.4 away on its larger axis, (2, 3) is 0.6.
  EXPECT_EQ(nearest_planter_cell(cells, 2.3, 3.6), (Cell{{2, 4}}));
  // Both cells are 0.5 away and have the same squared distance of 0.41, so the smaller y wins.
  EXPECT_EQ(nearest_planter_cell(cells, 2.4, 3.5), (Cell{{2, 3}}));
  // Here and in the next line the closest planter cell is 0.9 away on both axes, which is too far
  // to be a home.
  EXPECT_EQ(nearest_planter_cell(cells, 2.9, 2.1), std::nullopt);
  EXPECT_EQ(nearest_planter_cell(cells, 1.1, 4.9), std::nullopt);
  EXPECT_EQ(nearest_planter_cell({{-1, -1}, {0, -1}}, -0.5, -1.0), (Cell{{-1, -1}}));  // then the smaller x

  struct Side {
    double dx, dy;
    std::uint8_t side;
  };
  // The values compared are dx, dy, −dx and −dy. (0.0, −0.0) gives 0, −0, −0 and 0, where the last
  // equals the first and wins as the later side.
  for (const Side& c : {Side{0.4, 0.1, 0}, {0.3, 0.3, 1}, {-0.4, 0.39, 2}, {-0.2, -0.2, 3}, {0.0, -0.0, 3},
                        {0.0, 0.0, 1}, {0.1, -0.45, 3}})
    EXPECT_EQ(piece_side(c.dx, c.dy), c.side) << c.dx << " " << c.dy;
}

// Offers one extra trim at different heights and counts the pieces of the middle cell: one more
// means it was a candidate, none means it was dropped. The limit is 2.0 inclusive, and only a
// numeric height can exclude a piece.
TEST(PlanterPieces, CandidatesByHeight) {
  const std::vector<GameEntity> level = testing::planter_level(testing::kPlanterMap).entities;
  const auto middle_count = [](const std::vector<GameEntity>& entities) {
    const auto c = planter_pieces(entities, {}, {});
    EXPECT_TRUE(c) << c.error().text;
    // Stops at the first cell with these coordinates, so a fill cell, which comes later, isn't
    // counted in its place.
    for (const PlanterCell& cell : c->cells)
      if (cell.x == 1 && cell.y == 0) return cell.pieces.size();
    return std::size_t{0};
  };
  const std::size_t base = middle_count(level);
  struct Case {
    const char* what;
    std::function<void(GameEntity&)> set_z;
    std::size_t more;
  };
  const Case cases[] = {
      {"2.5", [](GameEntity& e) { e.properties["position.z"] = float_value(2.5); }, 0},
      {"2.0", [](GameEntity& e) { e.properties["position.z"] = float_value(2.0); }, 1},
      {"NaN", [](GameEntity& e) { e.properties["position.z"] = float_value(std::nan("")); }, 0},
      {"missing", [](GameEntity& e) { e.properties.erase("position.z"); }, 1},
      {"a text", [](GameEntity& e) { e.properties["position.z"] = str_value("high"); }, 1},
      {"an Int 3", [](GameEntity& e) { e.properties["position.z"] = int_value(3); }, 0},
  };
  for (const Case& c : cases) {
    auto entities = level;
    // The trim's mesh is centred at x = 0.529, so its footprint centre is 1.129 and its home is
    // (1, 0). It stands on side 0 there and leaves the straight sides 1 and 3 with their own
    // pieces.
    GameEntity trim = inanimate("ARCH_MOR_Trim_A", 0.6, 0.0, 0.0);
    c.set_z(trim);
    entities.push_back(trim);
    EXPECT_EQ(middle_count(entities), base + c.more) << c.what;
  }
}

TEST(PlanterPieces, CellsAreSortedByYThenX) {
  std::vector<GameEntity> entities = testing::planter_level(testing::kPlanterMap).entities;
  // Three lone cells met in the order (13, 3), (15, 1), (12, 3).
  entities.insert(entities.begin(), testing::wall_set({{13, 3, 0}, {15, 1, 0}, {12, 3, 0}}));
  // A wall cell alone makes no planter; each also needs a hedge whose centre snaps to it.
  for (const auto& [x, y] : {std::pair{13, 3}, {15, 1}, {12, 3}})
    entities.push_back(inanimate("ARCH_EURO_Gardens_Hedge_Block_A", x - 0.25, y, 0.5));
  const auto c = planter_pieces(entities, {}, {});
  ASSERT_TRUE(c) << c.error().text;
  std::vector<std::pair<std::int64_t, std::int64_t>> order;
  for (const PlanterCell& cell : c->cells) order.emplace_back(cell.x, cell.y);
  // Then the two run ends' fill cells.
  EXPECT_EQ(order, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                       {0, 0}, {1, 0}, {2, 0}, {0, 1}, {15, 1}, {12, 3}, {13, 3}, {2, 0}, {0, 1}}));
}

// Writes the fixture's entities to bytes, decodes them and builds a second catalogue. Textures and
// meshes are the same for both, so a difference can only come from the entities.
TEST(PlanterPieces, TheFixtureReadBackGivesTheSameCatalogue) {
  const game::EntitySchema schema = testing::theme_entity_schema();
  const GameLevel level = testing::planter_level(testing::kPlanterMap);
  const auto bytes = testing::level_entities_bytes(schema, level.entities);
  auto document = read_entities(schema, bytes);
  ASSERT_TRUE(document) << document.error().text;
  auto read = read_entities_file(schema, std::move(*document));
  ASSERT_TRUE(read) << read.error().text;
  const auto made = planter_pieces(level.entities, level.textures, level.meshes);
  const auto back = planter_pieces(*read, level.textures, level.meshes);
  ASSERT_TRUE(made && back);
  ASSERT_EQ(made->cells.size(), back->cells.size());
  // Compared index by index, as the order of cells and pieces is part of the result. The size
  // checks must stop the test first, or a shorter catalogue would be read past its end.
  for (std::size_t i = 0; i < made->cells.size(); ++i) {
    const PlanterCell &a = made->cells[i], &b = back->cells[i];
    EXPECT_EQ(describe_cell(a), describe_cell(b));
    ASSERT_EQ(a.pieces.size(), b.pieces.size());
    for (std::size_t k = 0; k < a.pieces.size(); ++k) {
      // Exact equality is meant here: a double that lost precision on the way through the bytes
      // would show in the boxes and offsets.
      EXPECT_EQ(a.pieces[k].box, b.pieces[k].box);
      EXPECT_EQ(a.pieces[k].offset_x, b.pieces[k].offset_x);
      EXPECT_EQ(a.pieces[k].z, b.pieces[k].z);
      EXPECT_EQ(a.pieces[k].template_entity.properties, b.pieces[k].template_entity.properties);
    }
  }
  EXPECT_EQ(made->straight.size(), back->straight.size());
  EXPECT_EQ(made->corner.piece.box, back->corner.piece.box);
  EXPECT_EQ(made->trim_pair.low[1].box, back->trim_pair.low[1].box);
  EXPECT_EQ(back->textures, level.textures);
}

}  // namespace
}  // namespace tessaloom::game
