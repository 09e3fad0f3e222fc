#include "game/planter/fit_planter_cell.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

constexpr double kH = 0.7071067811865476;

PlanterPiece placed(std::string mesh, double ox, double oy, std::optional<std::uint8_t> side, double turn_z = 0.0,
                    double turn_w = 1.0) {
  auto e = testing::entity("Inanimate").set("mesh", std::move(mesh));
  if (turn_z != 0.0) e.set("orientation.z", turn_z);
  if (turn_w != 1.0) e.set("orientation.w", turn_w, 1.0);
  PlanterPiece p;
  p.template_entity = e;
  p.offset_x = ox, p.offset_y = oy;
  p.box = piece_footprint(p.template_entity);
  p.box[0] += ox, p.box[2] += ox, p.box[1] += oy, p.box[3] += oy;
  p.side = side;
  return p;
}

PlanterPiece with_box(std::string mesh, PieceBox box, std::optional<std::uint8_t> side) {
  PlanterPiece p;
  p.template_entity = testing::entity("Inanimate").set("mesh", std::move(mesh));
  p.box = box;
  p.side = side;
  return p;
}

TEST(PlanterFitting, LinedSideMaps) {
  const auto both = lined_side_maps(5, {0.4, 0.0, 0.4, 0.0});
  EXPECT_DOUBLE_EQ(both[0].scale, 1.375);
  EXPECT_NEAR(both[0].offset, 0.0, 1e-15);
  EXPECT_EQ(both[1].scale, 1.0);
  EXPECT_EQ(both[1].offset, 0.0);

  const auto one = lined_side_maps(2, {0.0, 0.45, 0.0, 0.0});
  EXPECT_EQ(one[1].scale, 1.105263157894737);
  EXPECT_EQ(one[1].offset, 0.05263157894736842);
  EXPECT_DOUBLE_EQ(one[1].scale * -0.5 + one[1].offset, -0.5);
  EXPECT_DOUBLE_EQ(one[1].scale * 0.45 + one[1].offset, 0.55);

  const auto low = lined_side_maps(4, {0.0, 0.0, 0.45, 0.0});
  EXPECT_DOUBLE_EQ(low[0].scale * -0.45 + low[0].offset, -0.55);
  EXPECT_DOUBLE_EQ(low[0].scale * 0.5 + low[0].offset, 0.5);

  // Walls without depth would give an infinite map: the identity instead.
  const auto none = lined_side_maps(5, {0.0, 0.0, 0.0, 0.0});
  EXPECT_EQ(none[0].scale, 1.0);
  EXPECT_EQ(none[0].offset, 0.0);
}

TEST(PlanterFitting, SpanCoverage) {
  const std::string wall = "ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A";
  struct Case {
    const char* what;
    std::vector<PlanterPiece> pieces;
    double covered;
  };
  const Case cases[] = {
      {"overlapping", {with_box(wall, {-0.5, 0.2, 0.3, 0.5}, 1), with_box(wall, {0.1, 0.2, 0.5, 0.5}, 1)}, 1.0},
      {"sorted by start", {with_box(wall, {0.1, 0.2, 0.5, 0.5}, 1), with_box(wall, {-0.5, 0.2, 0.3, 0.5}, 1)}, 1.0},
      {"clipped away", {with_box(wall, {0.5, 0.2, 0.7, 0.5}, 1)}, 0.0},
      {"clipped", {with_box(wall, {-0.9, 0.2, 0.2, 0.5}, 1)}, 0.7},
      {"without a side too", {with_box(wall, {-0.5, 0.2, 0.5, 0.5}, std::nullopt)}, 1.0},
      {"short of 0.4", {with_box(wall, {-0.5, 0.2, 0.5, 0.39}, 1)}, 0.0},
      {"not a wall", {with_box("ARCH_MOR_Trim_A", {-0.5, 0.2, 0.5, 0.5}, 1)}, 0.0},
      {"gap", {with_box(wall, {-0.5, 0.2, -0.1, 0.5}, 1), with_box(wall, {0.1, 0.2, 0.5, 0.5}, 1)}, 0.8},
  };
  for (const Case& c : cases) {
    PlanterCell cell;
    cell.pieces = c.pieces;
    EXPECT_NEAR(covered_length(side_intervals(cell, 1)), c.covered, 1e-15) << c.what;
  }

  // 0.7 covered: not lined, and its wall is only moved.
  PlanterCell short_side;
  short_side.pieces = {with_box(wall, {-0.5, 0.2, 0.2, 0.5}, 1)};
  fit_planter_cell(short_side, {{0, 0}});
  EXPECT_EQ(short_side.lined, 0);
  EXPECT_EQ(short_side.pieces[0].box, (PieceBox{-0.5, 0.2, 0.2, 0.5}));

  // Covered without a wall of its own: still not lined.
  PlanterCell borrowed;
  borrowed.pieces = {with_box(wall, {-0.5, 0.2, 0.5, 0.5}, std::nullopt)};
  fit_planter_cell(borrowed, {{0, 0}});
  EXPECT_EQ(borrowed.lined, 0);
}

// A +x wall (outer face 0.55, spanning the cell) with a trim shortened to
// [−0.4, 0.4] on it; the cell's +y neighbour is a planter.
TEST(PlanterFitting, TrimRunFromAFreeEndToAnOpenOne) {
  PlanterCell cell;
  cell.pieces = {placed("ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", 0.55, -0.5, 0, kH, kH),
                 placed("ARCH_MOR_Trim_A", -0.031, 0.0, 0)};
  cell.pieces[1].template_entity.properties["scale.y"] = float_value(0.8);
  cell.pieces[1].box = piece_footprint(cell.pieces[1].template_entity);
  cell.pieces[1].box[0] -= 0.031, cell.pieces[1].box[2] -= 0.031;
  fit_planter_cell(cell, {{0, 0}, {0, 1}});
  EXPECT_EQ(cell.neighbours, 2);
  EXPECT_EQ(cell.lined, 1);
  const PieceBox& trim = cell.pieces[1].box;
  EXPECT_NEAR(trim[1], -0.4, 1e-12);  // the free end stays
  EXPECT_NEAR(trim[3], 0.5, 1e-12);   // the open end reaches the edge
  EXPECT_NEAR(trim[2], 0.45000000000000007, 1e-12);
  // The wall: pushed to 0.55 (it is there) and spanning already.
  EXPECT_NEAR(cell.pieces[0].box[2], 0.55, 1e-12);
  EXPECT_NEAR(cell.pieces[0].box[1], -0.5, 1e-12);
  EXPECT_NEAR(cell.pieces[0].box[3], 0.5, 1e-12);
}

// A cell lined on +x, +y and −y, with a corner piece on +x: both ends of
// its run meet lined sides, so it spans ±0.54.
TEST(PlanterFitting, CornerRunBetweenTwoLinedSides) {
  const std::string wall = "ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A";
  PlanterCell cell;
  cell.pieces = {placed(wall, 0.55, -0.5, 0, kH, kH), placed(wall, -0.5, 0.189, 1), placed(wall, -0.5, -0.55, 3),
                 placed("ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_B", 0.04, -0.25, 0)};
  fit_planter_cell(cell, {{0, 0}, {-1, 0}});
  EXPECT_EQ(cell.lined, 11);
  EXPECT_NEAR(cell.pieces[3].box[1], -0.54, 1e-9);
  EXPECT_NEAR(cell.pieces[3].box[3], 0.54, 1e-9);

  // With the −y side open instead, the corner run isn't stretched.
  PlanterCell open = cell;
  open.pieces = {placed(wall, 0.55, -0.5, 0, kH, kH), placed(wall, -0.5, 0.189, 1),
                 placed("ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_B", 0.04, -0.25, 0)};
  const double before = open.pieces[2].box[3] - open.pieces[2].box[1];
  fit_planter_cell(open, {{0, 0}, {-1, 0}, {0, -1}});
  EXPECT_NEAR(open.pieces[2].box[3] - open.pieces[2].box[1], before, 1e-12);
}

TEST(PlanterFitting, FillPiecesMeetWallsAndNeighbours) {
  PlanterCell cell;
  cell.neighbours = 1;  // +x
  cell.lined = 4;       // −x
  cell.pieces = {placed("ARCH_EURO_Gardens_Hedge_Block_A", -0.3, 0.0, std::nullopt)};
  const double g = cell.pieces[0].box[0];  // −0.31: inside −0.39
  fit_fill_pieces(cell);
  EXPECT_NEAR(cell.pieces[0].box[0], std::max(g, -0.39), 1e-12);
  EXPECT_NEAR(cell.pieces[0].box[2], 0.5, 1e-12);
  EXPECT_NEAR(cell.pieces[0].box[1], -0.5, 1e-12);  // y untouched
  EXPECT_NEAR(cell.pieces[0].box[3], 0.5, 1e-12);

  // A tilted hedge has no local axis, so it can never stretch: four
  // rounds of moving, and no more.
  PlanterCell tilted;
  tilted.lined = 15;
  tilted.pieces = {placed("ARCH_EURO_Gardens_Hedge_Block_A", 0.0, 0.0, std::nullopt, std::sin(M_PI / 8),
                          std::cos(M_PI / 8))};
  fit_fill_pieces(tilted);
  for (double v : tilted.pieces[0].box) EXPECT_TRUE(std::isfinite(v));

  // A hedge without length along x keeps its place instead of getting an
  // infinite scale.
  PlanterCell flat;
  flat.neighbours = 5;
  flat.pieces = {placed("ARCH_EURO_Gardens_Hedge_Block_A", 0.0, 0.0, std::nullopt)};
  flat.pieces[0].template_entity.properties["scale.x"] = float_value(0.0);
  flat.pieces[0].box = piece_footprint(flat.pieces[0].template_entity);
  fit_fill_pieces(flat);
  for (double v : flat.pieces[0].box) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(flat.pieces[0].offset_x, 0.0);
}

TEST(PlanterFitting, EndCellFill) {
  PlanterCell end;
  end.x = 4, end.y = 2;
  end.neighbours = 1;
  end.lined = 14;
  end.pieces = {with_box("ARCH_EURO_Gardens_Hedge_Block_A", {-0.5, -0.5, 0.6, 0.5}, std::nullopt),
                with_box("ARCH_EURO_Gardens_Hedge_Block_A", {-0.5, -0.5, 0.7, 0.5}, std::nullopt),
                with_box("ARCH_MOR_Trim_A", {0.4, -0.5, 0.5, 0.5}, 1)};
  PlanterCell middle = end;
  middle.neighbours = 5;
  middle.lined = 10;
  PlanterCell bare = end;
  bare.pieces = {with_box("ARCH_MOR_Trim_A", {0.4, -0.5, 0.5, 0.5}, 1)};
  const auto fill = end_cell_fill({middle, end, bare});
  ASSERT_EQ(fill.size(), 2u);
  EXPECT_EQ(fill[0].x, 4);
  EXPECT_EQ(fill[0].neighbours, 0);
  EXPECT_EQ(fill[0].lined, 0);
  ASSERT_EQ(fill[0].pieces.size(), 1u);  // the one within 0.65 on +x
  // Fitted as if lined on every side, though the run end has a neighbour.
  EXPECT_NEAR(fill[0].pieces[0].box[0], -0.39, 1e-12);
  EXPECT_NEAR(fill[0].pieces[0].box[2], 0.39, 1e-12);
  // A run end without side-less pieces still gives a cell.
  EXPECT_TRUE(fill[1].pieces.empty());
}

}  // namespace
}  // namespace tessaloom::game
