/*
 * Checks the built-in table's text and values, the parser's refusals, and the outlines made from
 * boxes, turned and degenerate ones included. Expected values are written out as literals where
 * they are exact; the turned box is compared within a tolerance.
 */
#include "game/beach/island_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "common/embedded_tables.h"
#include "testing/entity_literal.h"
#include "testing/theme_levels.h"

namespace tessaloom::game {
namespace {

using testing::entity;

TEST(IslandBounds, TheBuiltInTableHoldsTheGivenRowsExactly) {
  EXPECT_EQ(island_mesh_bounds("ISLE_Core_F"), (MeshBounds{{-1.499, -1.499, -0.1}, {1.499, 1.499, 0.0}}));
  EXPECT_EQ(island_mesh_bounds("ISLE_Core_A"), (MeshBounds{{-0.497, -0.497, -0.1}, {0.497, 0.497, -0.003}}));
  EXPECT_EQ(island_mesh_bounds("ISLE_Rocky_Column_A"),
            (MeshBounds{{-0.517, -0.584, -1.05}, {0.519, 0.586, -0.005}}));
  // Names match by exact case, and a near miss finds nothing rather than a similar mesh.
  EXPECT_EQ(island_mesh_bounds("isle_core_f"), std::nullopt);
  EXPECT_EQ(island_mesh_bounds("ISLE_Core_G"), std::nullopt);
}

// Reads the raw text line by line, as the parsed map would hide the order of the rows and their
// layout.
TEST(IslandBounds, TheBuiltInTableHas115AscendingRowsOfOneShape) {
  const std::string text(embedded::islands_json);
  // One object, nothing before it: no comment lines, which JSON doesn't have.
  ASSERT_TRUE(text.starts_with("{\n"));
  const std::size_t open = 0;
  EXPECT_TRUE(text.ends_with("\n}\n"));
  const std::regex row(R"re(  "([A-Za-z_]+)": \[\[(-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\], \[(-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\]\],?)re");
  std::vector<std::string> names;
  std::size_t line_start = open + 2;
  // Starts after the opening brace and its line break, and stops before the closing brace and its
  // own, two characters each.
  while (line_start < text.size() - 2) {
    const std::size_t end = text.find('\n', line_start);
    const std::string line = text.substr(line_start, end - line_start);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    names.push_back(m[1]);
    // Groups 2 to 4 are the minimum and 5 to 7 the maximum, so each box has some extent in every
    // direction.
    for (int i = 0; i < 3; ++i) EXPECT_LT(std::stod(m[2 + i]), std::stod(m[5 + i])) << line;
    line_start = end + 1;
  }
  EXPECT_EQ(names.size(), 115u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The parsed table has as many entries as the text has rows, so no name was lost or merged.
  EXPECT_EQ(island_bounds().size(), 115u);
}

TEST(IslandBounds, ParsingRefusesBadRows) {
  EXPECT_TRUE(parse_island_bounds("{\"A\": [[0, 0, 0], [1, 1, 1]]}"));
  EXPECT_FALSE(parse_island_bounds("// note\n{\"A\": [[0, 0, 0], [1, 1, 1]]}"));
  EXPECT_FALSE(parse_island_bounds("{\"A\": [[0, 0], [1, 1, 1]]}"));
  EXPECT_FALSE(parse_island_bounds("{\"A\": [[0, 0, \"x\"], [1, 1, 1]]}"));
  EXPECT_FALSE(parse_island_bounds("{\"A\": [[0, 0, 0]]}"));
  // A repeated name is an error, although both rows are well formed and equal.
  EXPECT_FALSE(parse_island_bounds("{\"A\": [[0, 0, 0], [1, 1, 1]], \"A\": [[0, 0, 0], [1, 1, 1]]}"));
  EXPECT_FALSE(parse_island_bounds("[]"));
}

TEST(IslandFootprint, TheCoreASquareRunsCounterClockwise) {
  const auto& table = testing::island_test_bounds();
  const IslandOutline f = island_footprint(entity("Inanimate").set("mesh", "ISLE_Core_A"), table);
  // The smallest point comes first, and the box's eight corners have become four.
  EXPECT_EQ(f.points, (std::vector<Point2>{{-0.497, -0.497}, {0.497, -0.497}, {0.497, 0.497}, {-0.497, 0.497}}));
  EXPECT_EQ(f.top, -0.003);
  const IslandOutline tall = island_footprint(entity("Inanimate").set("mesh", "ISLE_Core_A").set("scale.z", 2.0), table);
  EXPECT_EQ(tall.points, f.points);
  // Stretching in z doubles the top, -0.003 × 2, and leaves the outline alone.
  EXPECT_EQ(tall.top, -0.006);
}

TEST(IslandFootprint, ATurnedPieceIsItsHull) {
  // A quarter turn (z = w = √½) of a 2 × 1 box: a 1 × 2 outline.
  const double h = std::sqrt(0.5);
  const IslandOutline f = island_footprint(
      entity("Inanimate").set("mesh", "B").set("orientation.z", h).set("orientation.w", h),
      IslandBoundsTable{{"B", {{-1.0, -0.5, 0.0}, {1.0, 0.5, 1.0}}}});
  ASSERT_EQ(f.points.size(), 4u);
  // Absolute values are compared, since the order of the corners isn't fixed here.
  for (const Point2& p : f.points) {
    EXPECT_NEAR(std::abs(p[0]), 0.5, 1e-12);
    EXPECT_NEAR(std::abs(p[1]), 1.0, 1e-12);
  }
  // Which corner comes first depends on the turn's rounding; the hull runs
  // counter-clockwise whichever it is.
  double area = 0.0;
  // Sums the cross products of successive corners, which is twice the signed area. A clockwise
  // hull would give -2 instead of the 1 × 2 outline's 2.
  for (std::size_t k = 0; k < 4; ++k) {
    const Point2& a = f.points[k];
    const Point2& b = f.points[(k + 1) % 4];
    area += a[0] * b[1] - b[0] * a[1];
  }
  EXPECT_NEAR(area / 2, 2.0, 1e-12);
}

TEST(IslandFootprint, UnknownFlatAndBrokenPieces) {
  const auto& table = testing::island_test_bounds();
  const IslandOutline unknown = island_footprint(entity("Inanimate").set("mesh", "ISLE_Nothing"), table);
  EXPECT_EQ(unknown.points, (std::vector<Point2>{{0.0, 0.0}}));
  EXPECT_EQ(unknown.top, 0.0);
  // One point has no area, so even that very point isn't inside.
  EXPECT_FALSE(inside_footprint(unknown.points, {0.0, 0.0}));
  // Scale 0 in x and y: every corner at the origin, one point left.
  const IslandOutline flat = island_footprint(
      entity("Inanimate").set("mesh", "ISLE_Core_A").set("scale.x", 0.0).set("scale.y", 0.0), table);
  EXPECT_EQ(flat.points, (std::vector<Point2>{{0.0, 0.0}}));
  // NaN corners are left out rather than sorted.
  const IslandOutline broken = island_footprint(
      entity("Inanimate").set("mesh", "ISLE_Core_A").set("scale.x", std::nan("")), table);
  // A NaN scale in x spoils every corner, so no point is left, unlike the single origin of an
  // unknown mesh.
  EXPECT_TRUE(broken.points.empty());
}

TEST(IslandFootprint, InsideCountsTheEdges) {
  const std::vector<Point2> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  EXPECT_TRUE(inside_footprint(square, {0, 0}));
  EXPECT_TRUE(inside_footprint(square, {1, 0}));
  // A corner lies on two edges at once, and both give zero.
  EXPECT_TRUE(inside_footprint(square, {1, 1}));
  EXPECT_FALSE(inside_footprint(square, {1.0000001, 0}));
  // The point lies right between the two, but a segment contains nothing.
  EXPECT_FALSE(inside_footprint({{0, 0}, {1, 0}}, {0.5, 0}));
  // Comparisons with NaN are false, so the point must fail the edge test rather than slip through.
  EXPECT_FALSE(inside_footprint(square, {std::nan(""), 0}));
}

}  // namespace
}  // namespace tessaloom::game
