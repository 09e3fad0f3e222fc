/*
 * Checks the tile choice, the template choice and the decoration filters of `decorate_garden` on
 * small catalogues. The helpers rely on the output order: index 0 is the tile and whatever follows
 * is decoration. Most tests stay at cell (0, 0), where the first test pins the random values that
 * the expected tiles depend on. Catalogues with hand-made floor cells still take their pieces from
 * the fixture level, since the tile lookup needs them.
 */
#include "game/garden/decorate_garden.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/objects/position_random.h"
#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::inanimate;

const std::set<PlanCell> kNoCells;

// Takes the result without checking it, so it depends on the fixture level having a floor, the
// parquet tile and the border piece.
GardenCatalogue fixture_catalogue() {
  const GameLevel level = testing::garden_template_level();
  auto catalogue = garden_pieces(level.entities, level.textures, level.meshes);
  return std::move(*catalogue);
}

struct Tile {
  std::string mesh;
  int turns = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};

// Passes no walls and allows every cell; decorations may still follow the tile in `out`, but only
// the first placement is read.
Tile tile_at(const GardenCatalogue& catalogue, std::int64_t x, std::int64_t y, std::uint8_t open_sides,
             std::uint8_t open_corners) {
  std::vector<Placement> out;
  decorate_garden(catalogue, x, y, open_sides, open_corners, 0, 0, LayerCellSet(kNoCells),
                  [](std::int64_t, std::int64_t) { return true; }, out);
  return {entity_mesh(*out.at(0).template_entity), out.at(0).turns};
}

// A plain tile takes 0 turns below 0.5 and 2 turns otherwise, so 0.4970 and 0.6271 give (0, 0) and
// (1, 0) different turns. If these values change, the expected tiles below have to be worked out
// again.
TEST(DecorateGarden, TheRandomValuesTheTilesRestOn) {
  EXPECT_NEAR(position_unit(0, 0, 0, 3), 0.4970, 1e-4);
  EXPECT_NEAR(position_unit(1, 0, 0, 3), 0.6271, 1e-4);
  EXPECT_NEAR(position_unit(0, 0, 0, 1), 0.7014, 1e-4);
}

TEST(DecorateGarden, EveryTileRowAtTheOrigin) {
  const GardenCatalogue catalogue = fixture_catalogue();
  const std::string border = "TER_TILE_Marble_Pattern_Border_B_";
  struct Case {
    std::uint8_t open_sides, open_corners;
    std::string suffix;
    int turns;
  };
  // At (0, 0) the border unit is 0.7014…: index 5 of the 8 edges ("1M_C")
  // and 11 of the 16 corners ("Corner_B").
  const Case cases[] = {
      {0, 9, "Corner_Double_A", 0},  {0, 3, "Corner_Double_A", 1}, {0, 6, "Corner_Double_A", 2},
      {0, 12, "Corner_Double_A", 3}, {0, 15, "Corner_Double_A", 0}, {0, 4, "Corner_C", 2},
      {0, 5, "Corner_C", 0},         {0, 8, "Corner_C", 3},        {1, 0, "1M_C", 0},
      {2, 0, "1M_C", 1},             {4, 15, "1M_C", 2},           {8, 0, "1M_C", 3},
      {3, 0, "Corner_B", 0},         {6, 0, "Corner_B", 1},        {12, 0, "Corner_B", 2},
      {9, 0, "Corner_B", 3},         {10, 0, "Double_1M_A", 0},    {5, 0, "Double_1M_A", 1},
      {11, 0, "Double_Cap_A", 0},    {7, 0, "Double_Cap_A", 1},    {14, 0, "Double_Cap_A", 2},
      {13, 0, "Double_Cap_A", 3},    {15, 0, "Square_Deco_A", 0},
  };
  // The masks are cast to int because a `std::uint8_t` would be printed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(tile_at(catalogue, 0, 0, c.open_sides, c.open_corners), (Tile{border + c.suffix, c.turns}))
        << int(c.open_sides) << "/" << int(c.open_corners);
  EXPECT_EQ(tile_at(catalogue, 0, 0, 0, 0), (Tile{"TER_TILE_Marble_Pattern_1x1m_A", 0}));
  EXPECT_EQ(tile_at(catalogue, 1, 0, 0, 0), (Tile{"TER_TILE_Marble_Pattern_1x1m_A", 2}));
}

TEST(DecorateGarden, EdgesFollowTheirWeights) {
  const GardenCatalogue catalogue = fixture_catalogue();
  std::map<std::string, int> seen;
  for (std::int64_t x = -40; x < 40; ++x)
    for (std::int64_t y = -40; y < 40; ++y) ++seen[tile_at(catalogue, x, y, 1, 0).mesh];
  const std::string border = "TER_TILE_Marble_Pattern_Border_B_";
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[border + "1M_A"] / 6400.0, 0.5, 0.03);
  EXPECT_NEAR(seen[border + "1M_C"] / 6400.0, 0.375, 0.03);
  EXPECT_NEAR(seen[border + "1M_B"] / 6400.0, 0.125, 0.03);
}

// The PROP_ mesh keeps the decoration out of the flower test, and its 0.25 offset stays within the
// cell at any turn, so it survives wherever its template is chosen.
GardenCell cell(std::uint8_t walled, std::uint8_t inner, std::string tag) {
  GardenCell c;
  c.walled_sides = walled;
  c.inner_corners = inner;
  c.decorations.push_back({testing::entity("Inanimate").set("mesh", "PROP_" + tag), 0.25, 0.0, 0.5});
  return c;
}

// Replaces only the floor cells; the pieces stay, because a tile is placed before any template is
// looked for.
GardenCatalogue with_cells(std::vector<GardenCell> cells) {
  GardenCatalogue catalogue = fixture_catalogue();
  catalogue.floor_cells = std::move(cells);
  return catalogue;
}

// The template's tag and turns, as its one decoration shows them.
std::string template_for(const GardenCatalogue& catalogue, std::uint8_t walled_sides, std::uint8_t walled_corners) {
  std::vector<Placement> out;
  decorate_garden(catalogue, 0, 0, 0, 0, walled_sides, walled_corners, LayerCellSet(kNoCells),
                  [](std::int64_t, std::int64_t) { return true; }, out);
  // A lone placement is the tile, which means that no template was found.
  if (out.size() < 2) return "none";
  return fmt::format("{} r{}", entity_mesh(*out[1].template_entity), out[1].turns);
}

TEST(DecorateGarden, TemplateCellsAreTurnedToTheWalls) {
  // Turning a wall on bit 0 once gives 2 and three times gives 8. Walls of 0 match only the open
  // cell, already at 0 turns.
  const GardenCatalogue walled_east = with_cells({cell(1, 0, "E"), cell(0, 0, "open")});
  EXPECT_EQ(template_for(walled_east, 2, 0), "PROP_E r1");
  EXPECT_EQ(template_for(walled_east, 8, 0), "PROP_E r3");
  EXPECT_EQ(template_for(walled_east, 0, 0), "PROP_open r0");
  // An exact match at 0 turns whose inner corner doesn't fit wins over a
  // full fit that only 2 turns give.
  EXPECT_EQ(template_for(with_cells({cell(0, 1, "exact")}), 0, 4), "PROP_exact r0");
  // The fit is taken before the exact list at the same turn.
  EXPECT_EQ(template_for(with_cells({cell(0, 1, "exact"), cell(0, 0, "fit")}), 0, 4), "PROP_fit r0");
  // No turn matches: the cells walled on the most sides the level also
  // walls, unturned.
  EXPECT_EQ(template_for(with_cells({cell(0, 0, "open"), cell(1, 0, "E"), cell(4, 0, "W")}), 3, 0), "PROP_E r0");
  // Turns of 5 give only 5 and 10, never 3, and as a fallback 5 has bit 2, which 3 lacks.
  EXPECT_EQ(template_for(with_cells({cell(5, 0, "EW")}), 3, 0), "none");
}

// The unlisted flower has a zero centre, so `dx` alone is compared with the 0.2 limit. The
// template and the requested walls are the same mask, which gives an exact match at 0 turns.
TEST(DecorateGarden, FlowersNearAWallOfTheirTemplateAreDropped) {
  const auto placed = [](double dx, std::uint8_t walled) {
    GardenCell c;
    c.walled_sides = walled;
    c.decorations.push_back({testing::entity("Inanimate").set("mesh", "FOL_Flower_Unlisted"), dx, 0.0, 0.0});
    GardenCatalogue catalogue = with_cells({c});
    std::vector<Placement> out;
    decorate_garden(catalogue, 0, 0, 0, 0, walled, 0, LayerCellSet(kNoCells),
                    [](std::int64_t, std::int64_t) { return true; }, out);
    // Leaves out the tile, so the result is the number of flowers kept.
    return out.size() - 1;
  };
  EXPECT_EQ(placed(0.25, 1), 0u);
  EXPECT_EQ(placed(0.19, 1), 1u);
  EXPECT_EQ(placed(-0.25, 4), 0u);
  // The flower stands on the east half while the wall is to the west, so its distance doesn't
  // matter.
  EXPECT_EQ(placed(0.25, 4), 1u);
  // A flower of the table is measured from its box centre: the violet's
  // is 0.0155 left of its origin.
  GardenCell c;
  c.walled_sides = 1;
  c.decorations.push_back({testing::entity("Inanimate").set("mesh", "FOL_Flower_Violet_A"), 0.21, 0.0, 0.0});
  std::vector<Placement> out;
  decorate_garden(with_cells({c}), 0, 0, 0, 0, 1, 0, LayerCellSet(kNoCells),
                  [](std::int64_t, std::int64_t) { return true; }, out);
  // The centre is at 0.21 - 0.0155 = 0.1945, below 0.2, so the violet stays beside the tile; its
  // origin alone would have been over the limit.
  EXPECT_EQ(out.size(), 2u);
}

// An offset of 0.75 from (0, 0) snaps to the neighbour (1, 0), so that cell decides whether the
// decoration stays.
TEST(DecorateGarden, OtherDecorationsStayOnAllowedCells) {
  GardenCell c;
  c.decorations.push_back({testing::entity("Inanimate").set("mesh", "PROP_A"), 0.75, 0.0, 0.5});
  const GardenCatalogue catalogue = with_cells({c});
  const std::set<PlanCell> walls = {{1, 0}};
  const auto count = [&](const std::set<PlanCell>& wall_cells, bool allowed) {
    std::vector<Placement> out;
    decorate_garden(catalogue, 0, 0, 0, 0, 0, 0, LayerCellSet(wall_cells),
                    [&](std::int64_t, std::int64_t) { return allowed; }, out);
    return out.size();
  };
  EXPECT_EQ(count(kNoCells, false), 1u);  // the tile stays
  EXPECT_EQ(count(kNoCells, true), 2u);
  // A wall cell is enough on its own, even where the callback refuses everything.
  EXPECT_EQ(count(walls, false), 2u);
}

// Both heights are raised by 0.01: the tile from base 0.0 and the decoration from 0.5. The offsets
// 0.25 and 0.125 are exact in binary, so the x and y sums can be compared for equality.
TEST(DecorateGarden, HeightsStandOnTheFloorTop) {
  GardenCell c;
  c.decorations.push_back({testing::entity("Inanimate").set("mesh", "PROP_A"), 0.25, 0.125, 0.5});
  std::vector<Placement> out;
  decorate_garden(with_cells({c}), 3, -2, 0, 0, 0, 0, LayerCellSet(kNoCells),
                  [](std::int64_t, std::int64_t) { return true; }, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].position, (Vec3{3.0, -2.0, 0.01}));
  EXPECT_EQ(out[1].position, (Vec3{3.25, -1.875, 0.51}));
  EXPECT_FALSE(out[0].tinted);
  EXPECT_EQ(out[1].scale, (Vec3{1.0, 1.0, 1.0}));
}

// Runs through all 16 side masks, as open and walled sides at once. Template pointers can be
// compared because both runs read the same catalogue object.
TEST(DecorateGarden, TheFixtureGardenDressesTheSameCellTheSameWay) {
  const GardenCatalogue catalogue = fixture_catalogue();
  for (std::int64_t x = -5; x < 5; ++x) {
    for (std::uint8_t walls = 0; walls < 16; ++walls) {
      std::vector<Placement> a, b;
      const auto allowed = [](std::int64_t, std::int64_t) { return true; };
      decorate_garden(catalogue, x, 2 * x, walls, 0, walls, 0, LayerCellSet(kNoCells), allowed, a);
      decorate_garden(catalogue, x, 2 * x, walls, 0, walls, 0, LayerCellSet(kNoCells), allowed, b);
      ASSERT_EQ(a.size(), b.size());
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].template_entity, b[i].template_entity);
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].turns, b[i].turns);
        for (const double v : a[i].position) EXPECT_TRUE(std::isfinite(v));
      }
    }
  }
}

}  // namespace
}  // namespace tessaloom::game
