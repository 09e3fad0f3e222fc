/*
 * Runs build_beach on small hand-made catalogues and checks which meshes are placed, in what
 * order, where and with what turn. The helpers make pieces, tops and a land test, and catalogue_of
 * joins them with a core and a column for each variant. Mesh names end in the variant's number, so
 * a list of names shows both the piece and the variant it was taken from. Another test reads its
 * catalogue from the fixture levels and builds a whole layer twice.
 */
#include "game/beach/build_beach.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "game/objects/position_random.h"
#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::entity;

// Variants 0 and 2 are tinted and 1 and 3 are not, so a test can tell whether the flag of the
// right variant was read. Without an outline a piece never adds to its top's coverage.
TopPiece piece(std::string mesh, Point2 offset, bool rock = false, bool deep = false,
               std::optional<std::vector<Point2>> outline = std::nullopt) {
  TopPiece p;
  for (std::uint8_t v = 0; v < 4; ++v) p.variants[v] = entity("Inanimate").set("mesh", fmt::format("{}_{}", mesh, v));
  p.tinted = {true, false, true, false};
  p.offset = offset;
  p.z = 0.125;
  p.rock = rock;
  p.deep = deep;
  p.outline = std::move(outline);
  return p;
}

// The sides use the mask's bits: 1 for +x, 2 for +y, 4 for -x, 8 for -y. The ground around the top
// stays empty unless a test fills it in, and isn't derived from the sides.
IslandTop top(std::uint64_t level, std::uint8_t sides, std::vector<TopPiece> pieces) {
  IslandTop t;
  t.level = level;
  t.sides = sides;
  t.pieces = std::move(pieces);
  return t;
}

// Only variant 1 has a height other than zero, so its tests show that the height is used. There
// are five texture lists for four variants: level 4 is a template that is no variant's own.
IslandCatalogue catalogue_of(std::vector<IslandTop> tops) {
  IslandCatalogue c;
  for (std::uint8_t v = 0; v < 4; ++v) {
    c.cores.push_back(entity("Inanimate").set("mesh", fmt::format("core_{}", v)));
    c.columns.push_back(entity("Inanimate").set("mesh", fmt::format("column_{}", v)));
  }
  c.heights = {0.0, 0.5, 0.0, 0.0};
  c.textures = {{"t0"}, {"t1"}, {"t2"}, {"t3"}, {"t4a", "t4b"}};
  c.bounds = &testing::island_test_bounds();
  c.tops = std::move(tops);
  // The index is built from the tops, so they must be in place before this call; build_beach finds
  // its candidates through it.
  index_island_tops(c);
  return c;
}

// The returned function owns its set of cells, so a temporary set may be passed in.
CellTest land_of(std::set<PlanCell> cells) {
  return [cells = std::move(cells)](std::int64_t x, std::int64_t y) { return cells.contains({x, y}); };
}

// Placements point at entities inside the catalogue, so the catalogue must outlive the list read
// here.
std::vector<std::string> meshes(const std::vector<Placement>& out) {
  std::vector<std::string> names;
  for (const Placement& p : out) names.push_back(entity_mesh(*p.template_entity));
  return names;
}

// Without tops the outcome is false, yet the core and column are still placed. With no land
// around, all four sides are open.
TEST(BuildBeach, ALoneCellsCoreAndColumn) {
  const IslandCatalogue c = catalogue_of({});
  ChosenTops chosen;
  std::vector<Placement> out;
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({}), false, chosen, out), (BeachOutcome{false, 0}));
  ASSERT_EQ(meshes(out), (std::vector<std::string>{"core_0", "column_0"}));
  // The core: 0.25 each way over ISLE_Core_F's 2.998, 0.002 high.
  EXPECT_EQ(out[0].scale, (Vec3{0.5 / 2.998, 0.5 / 2.998, 0.002 / 0.1}));
  // The mesh is symmetric: -0.25 + 1.499 × 0.5 / 2.998 is zero apart from rounding.
  EXPECT_NEAR(out[0].position[0], 0.0, 1e-15);
  EXPECT_NEAR(out[0].position[1], 0.0, 1e-15);
  EXPECT_EQ(out[0].position[2], 0.0);
  EXPECT_TRUE(out[0].tinted);
  EXPECT_EQ(out[0].tint_a, (Vec3{0.73, 0.319, 0.102}));
  EXPECT_EQ(out[0].tint_b, (Vec3{0.701, 0.223, 0.053}));
  // The column: 0.76 across in both directions, from −1.05 to just under
  // the surface.
  const Vec3 s = {0.76 / 1.036, 0.76 / 1.17, 1.04 / 1.045};
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(out[1].scale[k], s[k]);
  // The column mesh is not symmetric, so its origin is off the cell's centre: the low edge at
  // -0.38 plus the scaled distance from the mesh's minimum to its origin.
  EXPECT_NEAR(out[1].position[0], -0.38 + 0.517 * s[0], 1e-15);
  EXPECT_NEAR(out[1].position[1], -0.38 + 0.584 * s[1], 1e-15);
  EXPECT_NEAR(out[1].position[2], -1.05 + 1.05 * s[2], 1e-15);
  EXPECT_EQ(out[1].turns, 0);
}

// Land on all four sides gives mask 15, so the core reaches 0.51 each way, 1.02 in all, and no
// column is needed. The cell's sum 4 + 6 is even, so its top lies exactly at variant 1's height of
// 0.5.
TEST(BuildBeach, AnEnclosedCellsCoreReachesEveryNeighbourAndHasNoColumn) {
  const IslandCatalogue c = catalogue_of({});
  ChosenTops chosen;
  std::vector<Placement> out;
  build_beach(c, 1, 4, 6, land_of({{5, 6}, {3, 6}, {4, 7}, {4, 5}}), false, chosen, out);
  ASSERT_EQ(meshes(out), (std::vector<std::string>{"core_1"}));
  EXPECT_EQ(out[0].scale[0], 1.02 / 2.998);
  EXPECT_NEAR(out[0].position[0], 4.0 - 0.51 + 1.499 * 1.02 / 2.998, 1e-12);
  EXPECT_EQ(out[0].position[2], 0.5);
  EXPECT_EQ(out[0].tint_a, (Vec3{0.162, 0.133, 0.078}));
}

// The negative cells check the parity across zero: -1 is odd, and -3 - 5 = -8 is even.
TEST(BuildBeach, OddCellsLieALittleLower) {
  const IslandCatalogue c = catalogue_of({});
  for (const auto& [x, y, dip] : std::vector<std::tuple<std::int64_t, std::int64_t, double>>{
           {0, 0, 0.0}, {1, 0, 0.004}, {-1, 0, 0.004}, {-3, -5, 0.0}}) {
    ChosenTops chosen;
    std::vector<Placement> out;
    build_beach(c, 2, x, y, land_of({}), false, chosen, out);
    EXPECT_EQ(out[0].position[2], 0.0 - dip) << x << "," << y;
  }
}

// The hash is written out in full, so a change to position_unit, which would change the tops
// picked, fails here.
TEST(BuildBeach, TheCellsHashIsTheSeed401Unit) {
  const auto literal = [](std::int64_t x, std::int64_t y) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                      static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL ^ 0xFD586D38D4E60F09ULL;
    h = (h ^ h >> 30) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ h >> 27) * 0x94D049BB133111EBULL;
    // Dropping 11 of the 64 bits leaves 53, as many as a double holds exactly, and the factor
    // 2^-53 brings them into the range from 0 up to but not including 1.
    return static_cast<double>((h ^ h >> 31) >> 11) * 0x1.0p-53;
  };
  for (std::int64_t x = -20; x <= 20; ++x)
    for (std::int64_t y = -20; y <= 20; ++y) ASSERT_EQ(literal(x, y), position_unit(x, y, 0, 401)) << x << "," << y;
  // The ends of the range check that the coordinates are multiplied as unsigned numbers that wrap.
  EXPECT_EQ(literal(INT64_MIN, INT64_MAX), position_unit(INT64_MIN, INT64_MAX, 0, 401));
}

TEST(BuildBeach, ATopIsNeverANeighboursTop) {
  const IslandCatalogue c = catalogue_of({top(0, 0, {piece("grass", {0.25, 0.0})})});
  // The east neighbour already has top 0, the only candidate, so nothing is left to pick and no
  // entry is added for this cell.
  ChosenTops chosen = {{{1, 0}, 0}};
  std::vector<Placement> out;
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({}), false, chosen, out), (BeachOutcome{false, 0}));
  EXPECT_EQ(meshes(out), (std::vector<std::string>{"core_0", "column_0"}));
  EXPECT_EQ(chosen.size(), 1u);
  // A diagonal neighbour's choice doesn't count.
  chosen = {{{1, 1}, 0}};
  out.clear();
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({}), false, chosen, out), (BeachOutcome{true, 0}));
  EXPECT_EQ(chosen.at({0, 0}), 0u);
}

TEST(BuildBeach, TopsAreTurnedToTheMask) {
  // One top with land on +x; the cell has land on +y: a quarter turn.
  const IslandCatalogue c = catalogue_of({top(3, 1, {piece("grass", {0.25, 0.125})})});
  ChosenTops chosen;
  std::vector<Placement> out;
  // The top's level equals the variant, so its grass, which isn't a rock, may be placed.
  EXPECT_EQ(build_beach(c, 3, 10, 20, land_of({{10, 21}}), true, chosen, out), (BeachOutcome{true, 3}));
  ASSERT_EQ(meshes(out), (std::vector<std::string>{"core_3", "column_3", "grass_3"}));
  EXPECT_EQ(out[2].turns, 1);
  // The offset (0.25, 0.125) turned a quarter is (-0.125, 0.25), added to the cell (10, 20). These
  // fractions are exact in binary, so the positions can be compared without a tolerance.
  EXPECT_EQ(out[2].position, (Vec3{10.0 - 0.125, 20.25, 0.125}));
  EXPECT_FALSE(out[2].tinted);  // tinted[3] is clear
  EXPECT_EQ(out[2].scale, (Vec3{1.0, 1.0, 1.0}));
}

TEST(BuildBeach, OtherLevelsLendOnlyTheirRocks) {
  // Level 4 can't equal a variant, so the plain grass is left out in both runs, and the deep rock
  // needs the layer's leave as well.
  const IslandCatalogue c = catalogue_of({top(4, 0, {piece("grass", {0.0, 0.0}), piece("rock", {0.0, 0.0}, true),
                                                     piece("deep_rock", {0.0, 0.0}, true, true)})});
  ChosenTops chosen;
  std::vector<Placement> out;
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({}), false, chosen, out), (BeachOutcome{true, 4}));
  EXPECT_EQ(meshes(out), (std::vector<std::string>{"core_0", "column_0", "rock_0"}));
  chosen.clear();
  out.clear();
  build_beach(c, 0, 0, 0, land_of({}), true, chosen, out);
  EXPECT_EQ(meshes(out), (std::vector<std::string>{"core_0", "column_0", "rock_0", "deep_rock_0"}));
}

TEST(BuildBeach, OwnLevelPiecesAndWhatTheyCover) {
  TopPiece over_east = piece("over_east", {0.0, 0.0});
  over_east.covered = {{1, 0}};
  TopPiece deep = piece("deep", {0.0, 0.0}, false, true);
  IslandTop t = top(1, 0, {over_east, deep});
  // The template had ground at (1, 0), which is what makes the covered cell a condition; without
  // this line the piece would be placed.
  t.around = {{1, 0}};
  const IslandCatalogue c = catalogue_of({t});
  const auto placed = [&](std::set<PlanCell> land, bool allow_deep) {
    ChosenTops chosen;
    std::vector<Placement> out;
    // Land at (1, 1) only: the mask stays 0.
    land.insert({1, 1});
    // Land on a diagonal affects only the agreement score. With a single candidate it can't change
    // the pick, so the lists below depend on would_place alone.
    build_beach(c, 1, 0, 0, land_of(land), allow_deep, chosen, out);
    return meshes(out);
  };
  // The piece reaches over (1, 0), which was ground in its template: here
  // that cell must be land too, and with it the mask changes. Without any
  // land there it is left out.
  EXPECT_EQ(placed({}, false), (std::vector<std::string>{"core_1", "column_1"}));
  EXPECT_EQ(placed({}, true), (std::vector<std::string>{"core_1", "column_1", "deep_1"}));
}

TEST(BuildBeach, CoverageOfTheOpenSidesDecides) {
  // Two tops of the same sides; only the second has a piece whose outline
  // covers the probe points beyond the open +x side.
  const std::vector<Point2> east_strip = {{0.2, -0.5}, {0.6, -0.5}, {0.6, 0.5}, {0.2, 0.5}};
  const IslandCatalogue c = catalogue_of(
      {top(0, 4, {piece("plain", {0.0, 0.0})}),
       top(0, 4, {piece("cover", {0.0, 0.0}, false, false, east_strip)})});
  // Ten cells give ten different position values, so a pick left to chance would be likely to take
  // the plain top at least once.
  for (std::int64_t y = 0; y < 10; ++y) {
    ChosenTops chosen;
    std::vector<Placement> out;
    build_beach(c, 0, 0, y * 2, land_of({{-1, y * 2}}), false, chosen, out);
    EXPECT_EQ(meshes(out).back(), "cover_0") << y;
  }
}

// The only top belongs to level 2 and the variant is 0, so it is found through the list for all
// levels. Being a rock, its piece may be lent. The second call has mask 0, which no top fits.
TEST(BuildBeach, FallsBackToTopsOfAnyLevel) {
  const IslandCatalogue c = catalogue_of({top(2, 15, {piece("rock", {0.0, 0.0}, true)})});
  ChosenTops chosen;
  std::vector<Placement> out;
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), false, chosen, out),
            (BeachOutcome{true, 2}));
  EXPECT_EQ(meshes(out), (std::vector<std::string>{"core_0", "rock_0"}));
  out.clear();
  chosen.clear();
  EXPECT_EQ(build_beach(c, 0, 0, 0, land_of({}), false, chosen, out), (BeachOutcome{false, 0}));
}

TEST(BuildBeach, AFixtureLayerIsBuiltTheSameTwiceAndVariesItsTops) {
  const auto catalogue = island_pieces(testing::island_template_levels(), testing::island_test_bounds());
  ASSERT_TRUE(catalogue);
  std::set<PlanCell> land, beach;
  for (std::int64_t x = -12; x < 12; ++x)
    for (std::int64_t y = -12; y < 12; ++y) {
      // About half the cells become beach, three tenths other land, and the rest stay open, which
      // gives a wide mix of masks. Seed 9 keeps this layout apart from the pick's seed 401.
      const double u = position_unit(x, y, 0, 9);
      if (u < 0.5) beach.insert({x, y});
      else if (u < 0.8) land.insert({x, y});
    }
  std::set<PlanCell> solid = land;
  solid.insert(beach.begin(), beach.end());
  const CellTest is_land = land_of(solid);
  for (const std::uint8_t v : {0, 3}) {
    ChosenTops first, second;
    std::vector<Placement> a, b;
    // The set gives its cells in the same order in both loops, which matters because each pick
    // depends on the neighbours chosen before it.
    for (const PlanCell& cell : beach) build_beach(*catalogue, v, cell.first, cell.second, is_land, v == 0, first, a);
    for (const PlanCell& cell : beach) build_beach(*catalogue, v, cell.first, cell.second, is_land, v == 0, second, b);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Both runs use one catalogue, so equal pieces are the same entity and the addresses can be
      // compared.
      EXPECT_EQ(a[i].template_entity, b[i].template_entity);
      for (int k = 0; k < 3; ++k) {
        // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a[i].position[k]), std::bit_cast<std::uint64_t>(b[i].position[k]));
        EXPECT_TRUE(std::isfinite(a[i].position[k]));
        EXPECT_TRUE(std::isfinite(a[i].scale[k]));
      }
      EXPECT_EQ(a[i].turns, b[i].turns);
    }
    EXPECT_EQ(first, second);
    // Without a single chosen top the neighbour checks below would pass without testing anything.
    EXPECT_FALSE(first.empty());
    for (const auto& [cell, index] : first) {
      // Looking only east and north still meets each pair of side neighbours once.
      const auto east = first.find({cell.first + 1, cell.second});
      const auto north = first.find({cell.first, cell.second + 1});
      if (east != first.end()) {
        EXPECT_NE(east->second, index);
      }
      if (north != first.end()) {
        EXPECT_NE(north->second, index);
      }
    }
  }
}

TEST(IslandGroundTextures, BaseNamesThenTheUsedLevels) {
  const IslandCatalogue c = catalogue_of({});
  const std::vector<std::string> sand = island_ground_textures(c, 0, {});
  ASSERT_EQ(sand.size(), 10u);
  EXPECT_EQ(sand[1], "TER_GRND_Pebble_A-DIFFR");
  EXPECT_EQ(sand[3], "TER_GRND_Pebble_A-normal");
  EXPECT_EQ(sand[9], "default");
  // The levels are given as 4, 1 but go through a set, so the textures of level 1 come first.
  const std::vector<std::string> green = island_ground_textures(c, 1, {4, 1});
  EXPECT_EQ(green[1], "TER_GRND_Grass_A-DIFFR");
  EXPECT_EQ(green[3], "TER_GRND_Grass_A-normal");
  EXPECT_EQ(std::vector<std::string>(green.begin() + 10, green.end()),
            (std::vector<std::string>{"t1", "t4a", "t4b"}));
  EXPECT_EQ(island_ground_textures(c, 2, {}), sand);
  EXPECT_EQ(island_ground_textures(c, 3, {}), sand);
}

}  // namespace
}  // namespace tessaloom::game
