#include "game/planter/planter_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/theme/piece_readers.h"
#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using testing::entity;

constexpr double kH = 0.7071067811865476;

GameEntity piece(std::string mesh, double turn_z = 0.0, double turn_w = 1.0) {
  auto e = entity("Inanimate").set("mesh", std::move(mesh));
  if (turn_z != 0.0) e.set("orientation.z", turn_z);
  if (turn_w != 1.0) e.set("orientation.w", turn_w, 1.0);
  return e;
}

GameEntity about_z(double degrees) {
  const double half = degrees * M_PI / 360.0;
  return entity("Inanimate")
      .set("mesh", "ARCH_MOR_Trim_A")
      .set("orientation.z", std::sin(half))
      .set("orientation.w", std::cos(half), 1.0);
}

TEST(PlanterGeometry, FootprintsOfTurnedAndUnknownMeshes) {
  struct Case {
    const char* what;
    GameEntity entity;
    PieceBox want;
  };
  const Case cases[] = {
      {"trim", piece("ARCH_MOR_Trim_A"), {0.477, -0.5, 0.581, 0.5}},
      // The quarter turn's rounding pins the order of the operations.
      {"trim turned", piece("ARCH_MOR_Trim_A", kH, kH), {-0.5000000000000002, 0.477, 0.5, 0.5810000000000002}},
      {"unknown mesh", piece("ARCH_MOR_Trim_Z"), {0, 0, 0, 0}},
      {"no mesh", entity("Inanimate"), {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(piece_footprint(c.entity), c.want) << c.what;

  // A NaN component leaves the running value: a NaN scale on z spreads
  // to every corner through the rotation, so nothing moves the start.
  GameEntity tall = piece("ARCH_MOR_Trim_A");
  tall.properties["scale.z"] = float_value(std::numeric_limits<double>::quiet_NaN());
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(piece_footprint(tall), (PieceBox{inf, inf, -inf, -inf}));
  EXPECT_FALSE(planter_mesh_bounds(""));
  EXPECT_EQ(planter_mesh_bounds("FOL_TROP_Palm_C")->max[2], 0.379);
}

TEST(PlanterGeometry, SnapQuarterTurn) {
  struct Case {
    double degrees;
    std::optional<double> z, w;  // none: the field is gone from both maps
  };
  const Case cases[] = {
      {100.0, kH, kH},
      {-100.0, -kH, kH},
      {0.0, std::nullopt, std::nullopt},
      // k = −2 through the remainder keeping its sign, then 4 added.
      {-170.0, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    GameEntity e = about_z(c.degrees);
    snap_quarter_turn(e);
    EXPECT_FALSE(e.properties.contains("orientation.x")) << c.degrees;
    EXPECT_FALSE(e.properties.contains("orientation.y")) << c.degrees;
    const PropertyValue* z = entity_property(e, "orientation.z");
    const PropertyValue* w = entity_property(e, "orientation.w");
    EXPECT_EQ(z ? std::optional(std::get<double>(z->value)) : std::nullopt, c.z) << c.degrees;
    EXPECT_EQ(w ? std::optional(std::get<double>(w->value)) : std::nullopt, c.w) << c.degrees;
    // The zero default of z is never written; w's stays 1 while it has a value.
    EXPECT_FALSE(e.defaults.contains("orientation.z")) << c.degrees;
    EXPECT_EQ(e.defaults.contains("orientation.w"), c.w.has_value()) << c.degrees;
  }

  // A field without any entry gets its nonzero default beside the value:
  // (0, 0, 1, 1) unnormalised turns 116.6 degrees.
  GameEntity bare = entity("Inanimate").set("orientation.z", 1.0);
  snap_quarter_turn(bare);
  EXPECT_EQ(bare.properties.at("orientation.w"), float_value(kH));
  EXPECT_EQ(bare.defaults.at("orientation.w"), float_value(1.0));
}

TEST(PlanterGeometry, LocalAxisAlong) {
  const GameEntity turned = piece("ARCH_MOR_Trim_A", kH, kH);
  EXPECT_EQ(local_axis_along(turned, 1), 0);
  EXPECT_EQ(local_axis_along(turned, 0), 1);
  GameEntity flat = piece("ARCH_MOR_Trim_A");
  flat.properties["scale.x"] = float_value(0.0);
  EXPECT_EQ(local_axis_along(flat, 0), std::nullopt);
  EXPECT_EQ(local_axis_along(flat, 1), 1);
  // The scale is in v and divided out again.
  GameEntity wide = piece("ARCH_MOR_Trim_A");
  wide.properties["scale.x"] = float_value(3.0);
  EXPECT_EQ(local_axis_along(wide, 0), 0);
  const double q = std::sin(M_PI / 8);
  EXPECT_EQ(local_axis_along(piece("ARCH_MOR_Trim_A", q, std::cos(M_PI / 8)), 0), std::nullopt);
}

PlanterPiece trim_at(double ox, double oy, GameEntity e = piece("ARCH_MOR_Trim_A")) {
  PlanterPiece p;
  p.template_entity = std::move(e);
  p.offset_x = ox, p.offset_y = oy;
  p.box = piece_footprint(p.template_entity);
  p.box[0] += ox, p.box[2] += ox, p.box[1] += oy, p.box[3] += oy;
  return p;
}

TEST(PlanterGeometry, StretchPiece) {
  // The identity leaves everything, keep_face or not.
  PlanterPiece same = trim_at(0.1, 0.2);
  const PlanterPiece before = same;
  stretch_piece(same, 1, 0.0, 1.0, true, -1.0);
  EXPECT_EQ(same.box, before.box);
  EXPECT_EQ(same.template_entity.properties, before.template_entity.properties);

  // Along its own y: scale.y gets 0.9 and a default of 1, the box follows.
  PlanterPiece along = trim_at(0.1, 0.2);
  stretch_piece(along, 1, 0.05, 0.9, true, 1.0);
  EXPECT_EQ(along.template_entity.properties.at("scale.y"), float_value(0.9));
  EXPECT_EQ(along.template_entity.defaults.at("scale.y"), float_value(1.0));
  EXPECT_DOUBLE_EQ(along.offset_y, 0.2 * 0.9 + 0.05);
  EXPECT_NEAR(along.box[1], -0.22, 1e-15);
  EXPECT_NEAR(along.box[3], 0.68, 1e-15);
  EXPECT_EQ(along.box[0], before.box[0]);
  EXPECT_EQ(along.offset_x, 0.1);

  // Turned a quarter, a stretch along y by 2 doubles scale.x.
  PlanterPiece turned = trim_at(0.0, 0.0, piece("ARCH_MOR_Trim_A", kH, kH));
  stretch_piece(turned, 1, 0.0, 2.0, false, 1.0);
  EXPECT_EQ(turned.template_entity.properties.at("scale.x"), float_value(2.0));
  EXPECT_FALSE(turned.template_entity.properties.contains("scale.y"));
  EXPECT_NEAR(turned.box[1], 0.954, 1e-12);
  EXPECT_NEAR(turned.box[3], 1.162, 1e-12);

  // Tilted 45 degrees it has no local axis and is only moved.
  PlanterPiece tilted = trim_at(0.0, 0.0, piece("ARCH_MOR_Trim_A", std::sin(M_PI / 8), std::cos(M_PI / 8)));
  const PieceBox tilted_before = tilted.box;
  stretch_piece(tilted, 0, 0.1, 2.0, true, 1.0);
  const double centre = (tilted_before[0] + tilted_before[2]) / 2.0;
  EXPECT_DOUBLE_EQ(tilted.box[0], tilted_before[0] + 0.1 + centre);
  EXPECT_DOUBLE_EQ(tilted.offset_x, 0.1 + centre);
  EXPECT_FALSE(tilted.template_entity.properties.contains("scale.x"));
}

TEST(PlanterGeometry, SpanMapIsTheIdentityWithoutLength) {
  const AxisMap m = span_map(-0.5, 0.5, -0.39, 0.39);
  EXPECT_DOUBLE_EQ(m.scale, 0.78);
  EXPECT_DOUBLE_EQ(m.offset, -0.39 + 0.5 * 0.78);
  for (const auto& [lo, hi] : {std::pair{0.2, 0.2}, {0.0, 1e-320}, {-0.0, 0.0}}) {
    const AxisMap id = span_map(lo, hi, -0.5, 0.5);
    EXPECT_EQ(id.offset, 0.0);
    EXPECT_EQ(id.scale, 1.0);
  }
}

}  // namespace
}  // namespace tessaloom::game
