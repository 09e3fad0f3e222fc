#include "game/planter/build_planter_walls.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "game/objects/position_random.h"
#include "game/planter/planter_pieces.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

// Pieces marked by their entity id, so a placement names its source.
PlanterPiece marked(std::uint32_t id, std::string mesh, PieceBox box, std::optional<std::uint8_t> side) {
  PlanterPiece p;
  p.template_entity = testing::entity("Inanimate").id(id).set("mesh", std::move(mesh));
  p.box = box;
  p.side = side;
  return p;
}

const std::string kWall = "ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A";
const std::string kHedge = "ARCH_EURO_Gardens_Hedge_Block_A";

// A wall of id `id` on side s, spanning the cell at 0.2 to 0.55.
PlanterPiece wall_on(std::uint32_t id, std::uint8_t s) {
  const std::array<PieceBox, 4> boxes = {{{0.2, -0.5, 0.55, 0.5},
                                          {-0.5, 0.2, 0.5, 0.55},
                                          {-0.55, -0.5, -0.2, 0.5},
                                          {-0.5, -0.55, 0.5, -0.2}}};
  return marked(id, kWall, boxes[s], s);
}

PlanterCell cell_of(std::uint8_t nb, std::uint8_t lined, std::vector<PlanterPiece> pieces) {
  PlanterCell c;
  c.neighbours = nb, c.lined = lined, c.pieces = std::move(pieces);
  return c;
}

// Straight side 900 (side 1), corner 800 (quadrant 0), trim pair on side 1:
// low 700, high 710.
PlanterCatalogue catalogue_of(std::vector<PlanterCell> cells) {
  PlanterCatalogue c;
  c.cells = std::move(cells);
  c.straight = {StraightSide{{wall_on(900, 1)}, 1}};
  c.corner = PlanterCorner{marked(800, "ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_A", {0, 0, 0.5, 0.5}, {}), 0};
  c.trim_pair = TrimPair{{wall_on(700, 1)}, {wall_on(710, 1)}, 1};
  return c;
}

struct Built {
  std::vector<std::uint32_t> ids;
  std::vector<std::uint8_t> turns;
};

Built build(const PlanterCatalogue& catalogue, std::int64_t x, std::int64_t y, const std::set<PlanCell>& cells) {
  std::vector<Placement> out;
  build_planter_walls(catalogue, x, y, LayerCellSet(cells), out);
  Built b;
  for (const Placement& p : out) b.ids.push_back(p.template_entity->id), b.turns.push_back(p.turns);
  return b;
}

using Ids = std::vector<std::uint32_t>;

TEST(PlanterWalls, ALoneCellTakesAFullyLinedCellOrFillsFromStraightSides) {
  const PlanterCell full = cell_of(0, 15, {wall_on(1, 0), wall_on(2, 1), wall_on(3, 2), wall_on(4, 3),
                                           marked(5, kHedge, {-0.3, -0.3, 0.3, 0.3}, {})});
  const PlanterCell half = cell_of(0, 3, {wall_on(11, 0), wall_on(12, 1), wall_on(13, 2),
                                          marked(15, kHedge, {-0.3, -0.3, 0.3, 0.3}, {})});
  EXPECT_EQ(build(catalogue_of({half, full}), 0, 0, {{0, 0}}).ids, (Ids{1, 2, 3, 4, 5}));
  // L3: its own walls on the sides it lines (13 stands on an unlined
  // side), straight sides on −x and −y, corners where a missing side is.
  const Built b = build(catalogue_of({half}), 0, 0, {{0, 0}});
  EXPECT_EQ(b.ids, (Ids{11, 12, 15, 900, 900, 800, 800, 800}));
  // Straight side 1 turned onto sides 2 and 3; corners of quadrants 1-3.
  EXPECT_EQ(b.turns, (std::vector<std::uint8_t>{0, 0, 0, 1, 2, 1, 2, 3}));
}

TEST(PlanterWalls, AStraightRunMatchesATurnedCell) {
  const PlanterCatalogue catalogue = catalogue_of({cell_of(10, 5, {wall_on(1, 0), wall_on(2, 2)})});
  const std::set<PlanCell> run = {{-1, 0}, {0, 0}, {1, 0}};
  const Built b = build(catalogue, 0, 0, run);
  // Turned by one or three: the walls stand on sides 1 and 3, no corner.
  ASSERT_EQ(b.ids, (Ids{1, 2}));
  EXPECT_EQ(b.turns[0] & 1, 1);
}

TEST(PlanterWalls, WithoutAMatchTheHedgeCountDecides) {
  // Neither cell has a mask any turn makes 0; the second's hedge stays
  // within 0.65 on its neighbour side under every turn.
  const PlanterCatalogue catalogue =
      catalogue_of({cell_of(1, 14, {wall_on(1, 1), marked(2, kHedge, {-0.3, -0.3, 0.9, 0.3}, {})}),
                    cell_of(1, 14, {wall_on(3, 1), marked(4, kHedge, {-0.3, -0.3, 0.3, 0.3}, {})})});
  const Built b = build(catalogue, 5, -5, {{5, -5}});
  // No side is validated: its walls stay out and every side is a straight one.
  EXPECT_EQ(b.ids, (Ids{4, 900, 900, 900, 900, 800, 800, 800, 800}));
}

TEST(PlanterWalls, TheRunTestLooksAtTheEndCells) {
  // A +x wall reaching 1.2 along +y.
  PlanterPiece long_wall = marked(1, kWall, {0.2, -0.5, 0.55, 1.2}, 0);
  const PlanterCatalogue up = catalogue_of({cell_of(2, 13, {long_wall})});
  EXPECT_EQ(build(up, 0, 0, {{0, 0}, {0, 1}}).ids[0], 1u);
  // Reaching −1.2 instead, toward a cell that isn't a planter.
  long_wall.box = {0.2, -1.2, 0.55, 0.5};
  const PlanterCatalogue down = catalogue_of({cell_of(2, 13, {long_wall})});
  const Built b = build(down, 0, 0, {{0, 0}, {0, 1}});
  EXPECT_EQ(b.ids[0], 900u);
  EXPECT_EQ(std::count(b.ids.begin(), b.ids.end(), 1u), 0);
}

TEST(PlanterWalls, OuterCornersAndInnerCornerExtensions) {
  const std::set<PlanCell> ell = {{0, 0}, {1, 0}, {0, 1}};
  // Sides 2 and 3 validated: no corner.
  EXPECT_EQ(build(catalogue_of({cell_of(3, 12, {wall_on(1, 2), wall_on(2, 3)})}), 0, 0, ell).ids, (Ids{1, 2}));
  // Only side 2: −y is filled and the corner of quadrant 2 placed, turned 2.
  const Built b = build(catalogue_of({cell_of(3, 4, {wall_on(1, 2)})}), 0, 0, ell);
  EXPECT_EQ(b.ids, (Ids{1, 900, 800}));
  EXPECT_EQ(b.turns.back(), 2);

  // (1, 0) and (1, 1) beside (0, 0): +y gets the half reaching toward +x,
  // the high one for a pair on side 1, turned (1 − 1) mod 4.
  const std::set<PlanCell> step = {{0, 0}, {1, 0}, {1, 1}};
  const Built e = build(catalogue_of({cell_of(1, 14, {wall_on(1, 1), wall_on(2, 2), wall_on(3, 3)})}), 0, 0, step);
  EXPECT_EQ(e.ids, (Ids{1, 2, 3, 710}));
  EXPECT_EQ(e.turns.back(), 0);
}

TEST(PlanterWalls, InnerCornerBitsAndFillAnchors) {
  const std::set<PlanCell> ell = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(inner_corner_bits(0, 0, LayerCellSet(ell)), 2);
  const std::set<PlanCell> wide = {{0, 0}, {1, 0}, {0, 1}, {-1, 1}};
  EXPECT_EQ(inner_corner_bits(0, 0, LayerCellSet(wide)), 1);
  const std::set<PlanCell> south = {{0, 0}, {1, 0}, {0, -1}, {-1, 0}};
  EXPECT_EQ(inner_corner_bits(0, 0, LayerCellSet(south)), 8);
  const std::set<PlanCell> west = {{0, 0}, {-1, 0}, {0, 1}, {1, 1}};
  EXPECT_EQ(inner_corner_bits(0, 0, LayerCellSet(west)), 4);

  const PlanterCell cell = cell_of(0, 0, {marked(1, kHedge, {-0.3, -0.2, 0.3, 0.4}, {})});
  const AxisMap own = planter_fill_anchor(cell, kHedgePrefix, 0, 4, 1);  // −x own, +x from the neighbour
  EXPECT_DOUBLE_EQ(own.scale * -0.3 + own.offset, -0.39);
  EXPECT_DOUBLE_EQ(own.scale * 0.3 + own.offset, 0.61);
  const AxisMap kept = planter_fill_anchor(cell, kHedgePrefix, 1, 0, 0);
  EXPECT_EQ(kept.scale, 1.0);
  EXPECT_EQ(kept.offset, 0.0);
  const AxisMap none = planter_fill_anchor(cell, kFieldPrefix, 0, 15, 15);
  EXPECT_EQ(none.scale, 1.0);
}

std::uint64_t finish(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

TEST(PlanterWalls, TheHashesAreThePositionUnits) {
  std::mt19937_64 random(21);
  for (int i = 0; i < 200; ++i) {
    const auto x = static_cast<std::int64_t>(random()) >> (i % 62);
    const auto y = static_cast<std::int64_t>(random()) >> (i % 63);
    const std::uint64_t mix = (static_cast<std::uint64_t>(x) * 0x9e3779b97f4a7c15ULL) ^
                              (static_cast<std::uint64_t>(y) * 0xc2b2ae3d27d4eb4fULL);
    const auto unit = [](std::uint64_t h) { return static_cast<double>(finish(h) >> 11) * 0x1.0p-53; };
    EXPECT_EQ(unit(mix ^ 0xd5168191fa8d016dULL), position_unit(x, y, 0, 21));
    for (std::uint64_t s = 0; s < 4; ++s)
      EXPECT_EQ(unit((s * 0x165667b19e3779f9ULL - 0x149316bc673b849aULL) ^ mix), position_unit(x, y, 0, 22 + s));
  }
}

std::set<PlanCell> random_layer(std::uint64_t seed, std::int64_t size) {
  std::mt19937_64 random(seed);
  std::set<PlanCell> cells;
  for (std::int64_t y = -size / 2; y < size - size / 2; ++y)
    for (std::int64_t x = -size / 2; x < size - size / 2; ++x)
      if (random() % 10 < 6) cells.insert({x, y});
  return cells;
}

std::vector<Placement> build_layer(const PlanterCatalogue& catalogue, const std::set<PlanCell>& cells) {
  std::vector<Placement> out;
  for (const auto& [x, y] : cells) build_planter_walls(catalogue, x, y, LayerCellSet(cells), out);
  return out;
}

PlanterCatalogue fixture_catalogue(bool flatten) {
  GameLevel level = testing::planter_level(testing::kPlanterMap);
  // Zero-length hedges and fields would divide by nothing in the fitting.
  if (flatten)
    for (GameEntity& e : level.entities) {
      const std::string mesh = entity_mesh(e);
      if (mesh.starts_with(kHedgePrefix) || mesh.starts_with(kFieldPrefix)) e.properties["scale.x"] = float_value(0.0);
    }
  auto catalogue = planter_pieces(level.entities, level.textures, level.meshes);
  EXPECT_TRUE(catalogue) << catalogue.error().text;
  return std::move(*catalogue);
}

TEST(PlanterWalls, RandomLayersAreDeterministicAndFinite) {
  for (const bool flatten : {false, true}) {
    const PlanterCatalogue catalogue = fixture_catalogue(flatten);
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      const std::set<PlanCell> cells = random_layer(seed, 16);
      const auto first = build_layer(catalogue, cells);
      const auto second = build_layer(catalogue, cells);
      ASSERT_EQ(first.size(), second.size());
      ASSERT_FALSE(first.empty());
      for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].template_entity, second[i].template_entity);
        EXPECT_EQ(first[i].turns, second[i].turns);
        EXPECT_EQ(first[i].tinted, second[i].tinted);
        for (std::size_t k = 0; k < 3; ++k) {
          EXPECT_EQ(std::bit_cast<std::uint64_t>(first[i].position[k]),
                    std::bit_cast<std::uint64_t>(second[i].position[k]));
          EXPECT_EQ(std::bit_cast<std::uint64_t>(first[i].scale[k]), std::bit_cast<std::uint64_t>(second[i].scale[k]));
          EXPECT_EQ(first[i].tint_a[k], second[i].tint_a[k]);
          ASSERT_TRUE(std::isfinite(first[i].position[k])) << flatten << " " << i;
          ASSERT_TRUE(std::isfinite(first[i].scale[k])) << flatten << " " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaloom::game
