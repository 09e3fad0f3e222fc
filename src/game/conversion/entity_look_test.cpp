/*
 * Checks the entity written for a theme piece and the level's record of pieces and textures. Each
 * test starts from the piece that leaf() makes, some after changing a field or two, and compares
 * exact property values, so fields that should be left out matter as much as those written.
 */
#include "game/conversion/entity_look.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using Map = std::map<std::string, PropertyValue>;

// The numbers are picked so that some components end up at their default: the tint's y is 1.0, and
// the scale's x becomes 1.0 when placed at 0.5.
ThemePiece leaf() {
  ThemePiece piece;
  piece.entity_flags = 1536;
  piece.mesh = "TER_DET_LeafPile_B";
  piece.materials = {"", ""};
  piece.textures = {"LeafPiles_A-DIFFR", "white"};
  piece.tint_a = {0.5, 1.0, 0.25};
  piece.scale = {2.0, 1.0, 0.5};
  piece.base_height = 0.01;
  return piece;
}

TEST(WriteEntityLook, WritesAnInanimateFromThePiece) {
  EntityBuilder builder;
  std::vector<ThemePiece> distinct;
  std::vector<std::string> textures;
  // Scale 0.5 turns (2.0, 1.0, 0.5) into (1.0, 0.5, 0.25), so scale.x is left out. The height is
  // 1.0 + 0.01 = 1.01, and y at 0.0 writes no position. The orientation's w is tiny but not zero,
  // so it is expected in full.
  ASSERT_TRUE(write_entity_look(builder, distinct, textures, leaf(), 3.0, 0.0, PieceOrientation::quarter_turns(2),
                                0.5, 1.0));
  ASSERT_EQ(builder.entities.size(), 1u);
  const GameEntity& e = builder.entities[0];
  EXPECT_EQ(e.type_name, "Inanimate");
  EXPECT_EQ(e.id, 0x30900001u);
  EXPECT_EQ(e.properties, (Map{{"entity_flags", int_value(1536)},
                               {"materials", testing::str_list({"", ""})},
                               {"mesh", str_value("TER_DET_LeafPile_B")},
                               {"orientation.w", float_value(-4.371138828673793e-08)},
                               {"orientation.z", float_value(1.0)},
                               {"position.x", float_value(3.0)},
                               {"position.z", float_value(1.01)},
                               {"scale.y", float_value(0.5)},
                               {"scale.z", float_value(0.25)},
                               {"tint_color_a.x", float_value(0.5)},
                               {"tint_color_a.z", float_value(0.25)},
                               {"visual_position.x", float_value(3.0)},
                               {"visual_position.z", float_value(1.01)}}));
  // Positions, flags, mesh and materials record no default; scale and tint do so only for the
  // components that were written.
  EXPECT_EQ(e.defaults, (Map{{"orientation.w", float_value(1.0)},
                             {"scale.y", float_value(1.0)},
                             {"scale.z", float_value(1.0)},
                             {"tint_color_a.x", float_value(1.0)},
                             {"tint_color_a.z", float_value(1.0)}}));
}

TEST(WriteEntityLook, AnAngleWritesBothComponentsEvenWhenZeroAndTintBOnlyWhenPresent) {
  EntityBuilder builder;
  std::vector<ThemePiece> distinct;
  std::vector<std::string> textures;
  ThemePiece piece = leaf();
  piece.tint_b = std::array<double, 3>{1.0, 0.75, 1.0};
  // At placement scale 1.0 the piece's own scale.x of 2.0 comes through unchanged.
  ASSERT_TRUE(write_entity_look(builder, distinct, textures, piece, 0.0, 0.0, PieceOrientation::angle(0.0), 1.0, 0.0));
  const GameEntity& e = builder.entities[0];
  // Unlike a position, an orientation component is stored even when it is zero.
  EXPECT_EQ(e.properties.at("orientation.z"), float_value(0.0));
  EXPECT_EQ(e.properties.at("orientation.w"), float_value(1.0));
  EXPECT_EQ(e.properties.at("tint_color_b.y"), float_value(0.75));
  // tint_b is (1.0, 0.75, 1.0), so only its y differs from the default and gets a field.
  EXPECT_FALSE(e.properties.contains("tint_color_b.x"));
  EXPECT_EQ(e.properties.at("scale.x"), float_value(2.0));
}

TEST(WriteEntityLook, RecordsEachDistinctPieceAndItsTexturesOnce) {
  EntityBuilder builder;
  std::vector<ThemePiece> distinct;
  std::vector<std::string> textures;
  ThemePiece other = leaf();
  other.source_level = "pillars";  // any field makes a piece another one
  other.textures = {"white", "Moss"};
  for (const ThemePiece& piece : {leaf(), leaf(), other, leaf()})
    ASSERT_TRUE(write_entity_look(builder, distinct, textures, piece, 1, 1, {}, 1, 0));
  // Every call makes an entity, repeated piece or not; only the records are kept distinct.
  EXPECT_EQ(builder.entities.size(), 4u);
  EXPECT_EQ(distinct, (std::vector<ThemePiece>{leaf(), other}));
  // "white" appears twice because both pieces use it: textures are recorded once per piece, not
  // once per name.
  EXPECT_EQ(textures, (std::vector<std::string>{"LeafPiles_A-DIFFR", "white", "white", "Moss"}));
}

}  // namespace
}  // namespace tessaloom::game
