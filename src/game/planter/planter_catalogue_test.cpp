/*
 * Checks the mesh prefix filter, the distance test around occupied cells and the hedge count under
 * turns and side masks. Pieces come from with_mesh, which takes the box as given instead of
 * measuring the mesh, so the extents can be chosen freely.
 */
#include "game/planter/planter_catalogue.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

// Passing nullopt leaves the mesh property out altogether, which differs from an empty mesh
// string.
PlanterPiece with_mesh(std::optional<std::string> mesh, PieceBox box = {}, std::optional<std::uint8_t> side = {}) {
  PlanterPiece p;
  auto e = testing::entity("Inanimate");
  if (mesh) e.set("mesh", *mesh);
  p.template_entity = e;
  p.box = box;
  p.side = side;
  return p;
}

TEST(PlanterPieceTests, PieceWithMeshPrefix) {
  EXPECT_TRUE(piece_with_mesh_prefix(kHedgePrefix, with_mesh("ARCH_EURO_Gardens_Hedge_Block_A")));
  EXPECT_FALSE(piece_with_mesh_prefix(kHedgePrefix, with_mesh("ARCH_EURO_Gardens_Hedge_Block_A", {}, 1)));
  EXPECT_FALSE(piece_with_mesh_prefix(kHedgePrefix, with_mesh("ARCH_EURO_Gardens_")));
  EXPECT_FALSE(piece_with_mesh_prefix(kHedgePrefix, with_mesh(std::nullopt)));
  EXPECT_TRUE(piece_with_mesh_prefix("", with_mesh(std::nullopt)));
  // A mesh that holds an integer has to behave like a missing one and not throw when read as text.
  PlanterPiece number = with_mesh(std::nullopt);
  number.template_entity.properties["mesh"] = int_value(3);
  EXPECT_TRUE(piece_with_mesh_prefix("", number));
  EXPECT_FALSE(piece_with_mesh_prefix("A", number));
}

TEST(PlanterPieceTests, NearOccupied) {
  const PlanterCellSet cells = {{2, 3}, {-1, -1}};
  EXPECT_TRUE(near_occupied(cells, 2.75, 2.25, 2, 3));
  EXPECT_FALSE(near_occupied(cells, 2.86, 3.0, 2, 3));
  // The point is exactly on the centre of (3, 3), so only the missing cell can make this false.
  EXPECT_FALSE(near_occupied(cells, 3.0, 3.0, 3, 3));
  EXPECT_TRUE(near_occupied(cells, -1.5, -0.2, -1, -1));
  // A NaN distance fails the comparison with 0.85.
  EXPECT_FALSE(near_occupied(cells, std::nan(""), -1.0, -1, -1));
}

TEST(PlanterPieceTests, CountFittingHedges) {
  const std::string hedge = "ARCH_EURO_Gardens_Hedge_Block_A";
  // Reaches 0.7 toward +x, 0.6 elsewhere.
  const std::vector<PlanterPiece> pieces = {
      with_mesh(hedge, {-0.6, -0.6, 0.7, 0.6}),
      with_mesh(hedge, {-0.5, -0.5, 0.5, 0.5}),
      with_mesh(hedge, {-0.5, -0.5, 0.9, 0.5}, 0),  // a side: never counted
      with_mesh("FOL_TROP_Palm_B", {-0.1, -0.1, 0.1, 0.1}),
  };
  struct Case {
    std::uint8_t r, a, b;
    std::size_t want;
  };
  // In {1, 2, 0, 1} the first box's x range, -0.6 to 0.7, becomes its y range. 0.7 is over 0.65,
  // so only the second hedge counts. In the last row that reach has left +x, and both fit.
  const Case cases[] = {
      {0, 1, 0, 1},   // +x: the first reaches too far
      {0, 1, 1, 2},   // +x in both masks: not tested
      {0, 14, 0, 2},  // the other sides all fit
      {1, 2, 0, 1},   // a quarter turn carries +x to +y
      {2, 4, 0, 1},   // and a half turn to −x
      {3, 8, 0, 1},   // three to −y
      {1, 1, 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(count_fitting_hedges(pieces, c.r, c.a, c.b), c.want) << int(c.r) << " " << int(c.a) << " " << int(c.b);
}

}  // namespace
}  // namespace tessaloom::game
