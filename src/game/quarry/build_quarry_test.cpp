/*
 * Checks build_quarry on handmade catalogues, where one rule can be seen at a time, and then on
 * the fixture level's real catalogue. The helpers build template cells from a side mask, run one
 * level cell with its neighbours, and reduce the result to mesh names and turns. In the placements
 * returned, the block comes first and the decorations follow, so the tests read index 0 for the
 * stretching and the rest for the choice of template. The last test compares the indexed lists
 * with a search made cell by cell.
 */
#include "game/quarry/build_quarry.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/objects/position_random.h"
#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

// `walled` uses the catalogue's bits: 1 for +x, 2 for +y, 4 for −x, 8 for −y. So 3 is a corner and
// 5 is two opposite sides.
QuarryCell cell_walled(std::uint8_t walled, std::vector<QuarryDecoration> decorations) {
  QuarryCell c;
  c.walled_sides = walled;
  c.decorations = std::move(decorations);
  return c;
}

// One overhang serves all four sides and isn't derived from dx; at −0.5 the piece stays well
// inside every edge, so it fits whatever the walls.
QuarryDecoration decoration(std::string mesh, double overhang = -0.5) {
  QuarryDecoration d;
  d.entity = testing::entity("Inanimate").set("mesh", std::move(mesh));
  d.dx = 0.25;
  d.dz = 1.0;
  d.overhang_px = d.overhang_py = d.overhang_nx = d.overhang_ny = overhang;
  return d;
}

// Adds the cell itself to the set, so callers name only its neighbours. The placements point into
// `catalogue`, which must outlive them.
std::vector<Placement> quarry_at(const QuarryCatalogue& catalogue, std::int64_t x, std::int64_t y,
                                 std::set<PlanCell> cells) {
  cells.insert({x, y});
  std::vector<Placement> out;
  build_quarry(catalogue, x, y, LayerCellSet(cells), out);
  return out;
}

// With no neighbour the block spans 0.92 of the cell: 0.92 / 1.061 = 0.8671 along x, and −0.46 +
// 0.538 × 0.8671 = 0.0065 puts its left face at −0.46. An empty catalogue still gives the block,
// with no decorations.
TEST(BuildQuarry, ALoneCellsBlock) {
  const QuarryCatalogue catalogue;
  const auto out = quarry_at(catalogue, 0, 0, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].template_entity, &catalogue.block);
  EXPECT_EQ(out[0].scale, (Vec3{0.8671065032987748, 0.9236947791164659, 0.7985803016858918}));
  EXPECT_EQ(out[0].position, (Vec3{0.006503298774740873, 0.0, 0.018296362023070098}));
  EXPECT_EQ(out[0].turns, 0);
}

// Walled on both x sides, the block fills the full width of 1.0; y has no neighbour and keeps
// 0.92.
TEST(BuildQuarry, BlocksMeetTheirQuarryNeighbours) {
  const QuarryCatalogue catalogue;
  const auto out = quarry_at(catalogue, 5, -3, {{6, -3}, {4, -3}});
  EXPECT_EQ(out[0].scale[0], 1.0 / 1.061);
  EXPECT_EQ(out[0].scale[1], 0.92 / 0.996);
  EXPECT_NEAR(out[0].position[0], 5 - 0.5 + 0.538 / 1.061, 1e-12);
}

// Starts at 1 to skip the block, so "none" means that no template cell gave a decoration.
std::string chosen(const QuarryCatalogue& catalogue, std::set<PlanCell> neighbours) {
  const auto out = quarry_at(catalogue, 0, 0, std::move(neighbours));
  std::string text;
  for (std::size_t i = 1; i < out.size(); ++i)
    text += fmt::format("{}{} r{}", text.empty() ? "" : ", ", entity_mesh(*out[i].template_entity), out[i].turns);
  return text.empty() ? "none" : text;
}

TEST(BuildQuarry, TiersOfCandidates) {
  QuarryCatalogue east;
  east.cells.push_back(cell_walled(1, {decoration("PROP_E")}));
  // Tier 2: walled on +y takes the +x cell turned once.
  EXPECT_EQ(chosen(east, {{0, 1}}), "PROP_E r1");

  // The level cell has mask 1; masks 3 and 7 both contain it, with one and two extra walls, so 3
  // wins.
  QuarryCatalogue two_sided;
  two_sided.cells.push_back(cell_walled(3, {decoration("PROP_AB"), decoration("PROP_far", 0.5)}));
  two_sided.cells.push_back(cell_walled(7, {decoration("PROP_ABC")}));
  // Tier 3: the fewest extra walls; the piece reaching 0.5 past its extra
  // wall's edge is left out.
  EXPECT_EQ(chosen(two_sided, {{1, 0}}), "PROP_AB r0");
  // Only +y changes, the one side walled in the template and open in the level. The other sides
  // keep 0.5 without being held against the piece.
  two_sided.cells[0].decorations[1].overhang_py = 0.3;
  EXPECT_EQ(chosen(two_sided, {{1, 0}}), "PROP_AB r0, PROP_far r0");

  // Mask 5 turns into 10 at most, and neither lies within the level's 3; under 7 it fits unturned.
  QuarryCatalogue opposite;
  opposite.cells.push_back(cell_walled(5, {decoration("PROP_EW")}));
  // Tier 4 needs a template subset of the level's walls: none here.
  EXPECT_EQ(chosen(opposite, {{1, 0}, {0, 1}}), "none");
  // The same template under a level walled on three sides.
  EXPECT_EQ(chosen(opposite, {{1, 0}, {0, 1}, {-1, 0}}), "PROP_EW r0");
}

TEST(BuildQuarry, CandidatesWithAFittingBlockArePreferred) {
  QuarryCatalogue catalogue;
  for (int i = 0; i < 6; ++i) catalogue.cells.push_back(cell_walled(0, {decoration(fmt::format("PROP_{}", i))}));
  catalogue.cells.push_back(cell_walled(0, {decoration("TER_MTN_Quarry_Block_C")}));
  // Ten positions, so a pick that varied with the position would have a chance to land on one of
  // the six cells without a block.
  for (std::int64_t x = 0; x < 10; ++x) {
    const auto out = quarry_at(catalogue, x, 0, {});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(entity_mesh(*out[1].template_entity), "TER_MTN_Quarry_Block_C");
    // The offset dx carries over unturned, while the dz of 1.0 comes out 0.01 higher.
    EXPECT_EQ(out[1].position, (Vec3{double(x) + 0.25, 0.0, 1.01}));
  }
}

TEST(BuildQuarry, TheFixtureQuarryIsDeterministicAndTurnsOnlyDecorations) {
  const GameLevel level = testing::quarry_template_level();
  const QuarryCatalogue catalogue = std::move(*quarry_pieces(level.entities, level.textures, level.meshes));
  std::set<PlanCell> layer;
  for (std::int64_t x = -6; x < 6; ++x)
    for (std::int64_t y = -6; y < 6; ++y)
      if (position_unit(x, y, 0, 77) < 0.6) layer.insert({x, y});
  // The candidates found once per mask are those found cell by cell.
  ASSERT_TRUE(catalogue.indexed);
  // Clearing the flag makes the copy search for its candidates again. Its entities are copies too,
  // so the loop compares mesh names and not pointers.
  QuarryCatalogue unindexed = catalogue;
  unindexed.indexed = false;
  std::size_t decorations = 0;
  for (const PlanCell& c : layer) {
    std::vector<Placement> a, b;
    build_quarry(catalogue, c.first, c.second, LayerCellSet(layer), a);
    build_quarry(unindexed, c.first, c.second, LayerCellSet(layer), b);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[0].turns, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(entity_mesh(*a[i].template_entity), entity_mesh(*b[i].template_entity));
      EXPECT_EQ(a[i].position, b[i].position);
      EXPECT_EQ(a[i].scale, b[i].scale);
      EXPECT_EQ(a[i].turns, b[i].turns);
      for (const double v : a[i].position) EXPECT_TRUE(std::isfinite(v));
    }
    decorations += a.size() - 1;
  }
  // Without this the comparison could pass on blocks alone.
  EXPECT_GT(decorations, 0u);
}

}  // namespace
}  // namespace tessaloom::game
