/*
 * Checks how properties of game entities are read for themes: rounding, typed reads with their
 * defaults, offsets under scale and orientation, wall cells, the pick of still pieces and cloning.
 * The tests build their entities in memory with the literal builder or wall_set, call a reader and
 * compare exact results, without a tolerance even for doubles. Several tables add odd input, such
 * as wrong kinds, missing properties or huge counts, where the reader must still answer with a
 * default, a saturated or a wrapped value. No test depends on another.
 */
#include "game/theme/piece_readers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using testing::entity;
using testing::int_list;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 2^63 is one above kMax, which has no exact double of its own, so this is the first positive
// double that no longer fits.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The exact sum with 0.5 is 1 − 2^−54, halfway between two doubles, and rounds to the even one,
// 1.0. So floor(v + 0.5) gives 1 although v is below a half.
constexpr double kJustBelowHalf = 0.49999999999999994;

TEST(PieceReaders, TheTwoRoundingsDifferOnlyOnHalves) {
  struct Case {
    double v;
    std::int64_t snapped;
    std::int64_t away;
  };
  // −2^63 is exactly kMin and still in range, while 2^63 and −2^64 have to saturate. −2.5
  // separates the two rules: floor(−2.0) is −2, but away from zero it is −3.
  const Case cases[] = {
      {kNaN, 0, 0},
      {kInf, kMax, kMax},
      {-kInf, kMin, kMin},
      {kTwo63, kMax, kMax},
      {-kTwo63, kMin, kMin},
      {-kTwo63 * 2, kMin, kMin},
      {2.5, 3, 3},
      {-2.5, -2, -3},
      {kJustBelowHalf, 1, 0},
      {-kJustBelowHalf, 0, 0},
      {10.5, 11, 11},
      {3.2, 3, 3},
      {-0.6, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snap(c.v), c.snapped) << c.v;
    EXPECT_EQ(round_away(c.v), c.away) << c.v;
  }
}

TEST(PieceReaders, NumbersIntegersAndTextsTakeTheirDefaultsForOtherKinds) {
  const GameEntity e = entity("Inanimate")
                           .set("a", 2)
                           .set("b", 1.5)
                           .set("c", "text")
                           .set("big", (Int128(1) << 64) + 5)
                           .set("neg", -7);
  // The fallback 9.0 equals no stored value, so a result of 9.0 can only have come from the
  // fallback.
  EXPECT_EQ(read_number(e, "a", 9.0), 2.0);
  EXPECT_EQ(read_number(e, "b", 9.0), 1.5);
  EXPECT_EQ(read_number(e, "c", 9.0), 9.0);
  EXPECT_EQ(read_number(e, "missing", 9.0), 9.0);
  EXPECT_EQ(read_integer(e, "big"), 5);  // the low 64 bits
  EXPECT_EQ(read_integer(e, "neg"), -7);
  EXPECT_EQ(read_integer(e, "b"), 0);
  EXPECT_EQ(read_text(e, "c"), "text");
  EXPECT_EQ(read_text(e, "a"), "");
  EXPECT_EQ(entity_mesh(e), "");
  EXPECT_EQ(entity_mesh(entity("Inanimate").set("mesh", "ISLE_Core_A")), "ISLE_Core_A");
  EXPECT_EQ(entity_mesh(entity("Inanimate").set("mesh", 3)), "");
}

TEST(PieceReaders, ScaleAndOrientationMapAnOffset) {
  struct Case {
    const char* what;
    GameEntity e;
    Offset3 in;
    Offset3 out;
  };
  // The identity row sets nothing, so a missing scale counts as 1 and a missing orientation as no
  // turn; the half turn must therefore set w to 0 itself. The last row has the values of the
  // matrix terms 1 − 2z² and 2wz, which for z = w = 1 are −1 and 2.
  const Case cases[] = {
      {"identity", entity("Inanimate"), {1, 2, 3}, {1, 2, 3}},
      {"half turn about z",
       entity("Inanimate").set("orientation.z", 1.0).set("orientation.w", 0.0),
       {1, 2, 3},
       {-1, -2, 3}},
      {"Int scale", entity("Inanimate").set("scale.x", 2), {1, 2, 3}, {2, 2, 3}},
      {"Str scale", entity("Inanimate").set("scale.x", "2"), {1, 2, 3}, {1, 2, 3}},
      // A quaternion of length 2 isn't normalised: a quarter turn's
      // (0, 0, √½, √½) doubled scales as well as turns, by its square.
      {"unnormalised",
       entity("Inanimate").set("orientation.z", 1.0).set("orientation.w", 1.0),
       {1, 0, 0},
       {-1, 2, 0}},
  };
  for (const Case& c : cases) {
    const Offset3 got = entity_scale_orientation(c.e, c.in);
    EXPECT_EQ(got, c.out) << c.what;
  }
}

TEST(PieceReaders, StartsWithAnyTriesEachPrefix) {
  EXPECT_TRUE(starts_with_any("ISLE_Core_A", {"TER_", "ISLE_"}));
  // The name is shorter than the prefix, so it can't match; an empty prefix list below matches
  // nothing either.
  EXPECT_FALSE(starts_with_any("ISLE", {"ISLE_"}));
  EXPECT_FALSE(starts_with_any("ISLE_Core_A", {}));
  EXPECT_TRUE(starts_with_any("", {""}));
}

// Builds a wall set with neither position nor corner, so its origin is (0, 0, 0) until a test sets
// them. The slots are a plain PropertyValue so that a test can also pass something that isn't a
// list of words.
GameEntity wall_set(std::int64_t dx, std::int64_t dy, std::int64_t dz, std::int64_t count, PropertyValue slots) {
  return entity("Wall_Set")
      .set("wall_data.dimensions.x", dx)
      .set("wall_data.dimensions.y", dy)
      .set("wall_data.dimensions.z", dz)
      .set("wall_data.bits.count", count)
      .set("wall_data.bits.slots", std::move(slots));
}

TEST(PieceReaders, WallBitsPlaceEachSetBitFromTheRoundedOrigin) {
  // Bit 7 in a 3 × 2 × 2 set is 1 + 0·3 + 1·6, the local cell (1, 0, 1). The origin rounds to (11,
  // −3, 0), which gives (12, −3, 1).
  GameEntity e = wall_set(3, 2, 2, 12, int_list({1 << 7}));
  e.properties["position.x"] = float_value(10.5);
  e.properties["position.y"] = float_value(-2.5);
  EXPECT_EQ(wall_bits(e), (std::vector<ThemeCell>{{12, -3, 1}}));

  // Corner and position add; bits run x fastest, then y, then z.
  GameEntity f = wall_set(2, 2, 1, 4, int_list({0b1001}));
  f.properties["wall_data.corner.x"] = int_value(-1);
  f.properties["wall_data.corner.z"] = int_value(-1);
  f.properties["position.y"] = float_value(3.0);
  // Bits 0 and 3 of a 2 × 2 layer are the local cells (0, 0, 0) and (1, 1, 0), moved here by the
  // origin (−1, 3, −1).
  EXPECT_EQ(wall_bits(f), (std::vector<ThemeCell>{{-1, 3, -1}, {0, 4, -1}}));
  EXPECT_EQ(wall_origin(f, 'x'), -1);
  EXPECT_EQ(wall_origin(f, 'y'), 3);
}

TEST(PieceReaders, WallBitsOfEmptyAndDamagedSets) {
  // Each word holds 64 bits. The Str fills the first word's place, so the Int's bit 0 is index 64,
  // which only a count above 64 reaches.
  PropertyList mixed;
  mixed.push_back(str_value("not a word"));
  mixed.push_back(int_value(1));
  struct Case {
    const char* what;
    GameEntity e;
    std::size_t cells;
  };
  GameEntity no_slots = wall_set(2, 2, 1, 4, int_list({15}));
  no_slots.properties.erase("wall_data.bits.slots");
  GameEntity slots_not_list = wall_set(2, 2, 1, 4, int_value(15));
  // 15 sets four bits, so a count of 2 leaves two cells. In the last row the three extents
  // multiply to 2^120, far beyond 64 bits, yet the two words of −1 still give their 128 cells.
  const Case cases[] = {
      {"dz 0", wall_set(2, 2, 0, 4, int_list({15})), 0},
      {"negative dx", wall_set(-2, 2, 1, 4, int_list({15})), 0},
      {"no slots", no_slots, 0},
      {"slots not a list", slots_not_list, 0},
      {"count 0", wall_set(2, 2, 1, 0, int_list({15})), 0},
      {"negative count", wall_set(2, 2, 1, -5, int_list({15})), 0},
      {"count cuts the bits", wall_set(2, 2, 1, 2, int_list({15})), 2},
      {"a Str word counts as 0", wall_set(64, 2, 1, 128, list_value(mixed)), 1},
      // Past the words every bit is clear, however large the count: these
      // answer at once instead of looping over 2^62 indices.
      {"count 2^62", wall_set(2, 2, 1, std::int64_t(1) << 62, int_list({15})), 4},
      {"dims 2^40", wall_set(std::int64_t(1) << 40, std::int64_t(1) << 40, std::int64_t(1) << 40,
                             kMax, int_list({-1, -1})), 128},
  };
  for (const Case& c : cases) EXPECT_EQ(wall_bits(c.e).size(), c.cells) << c.what;
}

TEST(PieceReaders, WallBitsWrapInsteadOfOverflowing) {
  // With x and y of extent 1, the bit index is the z coordinate itself, so the only cell lies at
  // local z = 128.
  GameEntity e = wall_set(1, 1, kMax, kMax, int_list({0, 0, 1}));  // bit 128
  e.properties["wall_data.corner.z"] = int_value(kMax);
  const auto cells = wall_bits(e);
  ASSERT_EQ(cells.size(), 1u);
  // The sum is made unsigned because signed overflow is undefined. It comes out as kMin + 127.
  EXPECT_EQ(cells[0].z, static_cast<std::int64_t>(static_cast<std::uint64_t>(kMax) + 128));
}

TEST(PieceReaders, InanimateEntitiesByTypeAndFlags) {
  // The Str "3" stays in because only an Int can mark a piece; the Int 3 has bit 0 set and goes,
  // while 2 has it clear and stays. "Inanimate_Other" shows that the type must match whole, not by
  // prefix.
  const std::vector<GameEntity> level = {
      entity("Inanimate").set("mesh", "a"),
      entity("Inanimate").set("entity_flags", "3"),
      entity("Inanimate").set("entity_flags", 3),
      entity("Inanimate").set("entity_flags", 2),
      entity("Inanimate_Other"),
      entity("Wall_Set"),
  };
  const auto picked = inanimate_entities(level);
  ASSERT_EQ(picked.size(), 3u);
  // The result points into the level vector itself, so it is valid only while that vector lives
  // and isn't changed.
  EXPECT_EQ(picked[0], &level[0]);
  EXPECT_EQ(picked[1], &level[1]);
  EXPECT_EQ(picked[2], &level[3]);
}

TEST(PieceReaders, CloneEntityDropsPlaceIdentityAndGroup) {
  // The third argument of set gives a property its default. position.x gets its default
  // separately, to show that a default goes together with its value.
  const GameEntity source = entity("Inanimate")
                                .id(42)
                                .at(1.0, 2.0, 3.0)
                                .set("orientation.w", 0.5, 1.0)
                                .set("orientation.z", 0.5)
                                .set("theta_target", 2.0, 1.0)
                                .set("theta", 4.0)
                                .set("group_id", 7)
                                .set("group_id_2", 8)
                                .set("entity_name", "n")
                                .set("entity_name_x", "m")
                                .set("XXX_Deprecated_bounding_center.x", 1.0)
                                .set("scale.x", 2.0, 1.0)
                                .set("mesh", "ISLE_Core_A")
                                .set_default("position.x", 9.0);
  const GameEntity kept = clone_entity(source, true);
  EXPECT_EQ(kept.id, 42u);
  EXPECT_EQ(kept.type_name, "Inanimate");
  std::vector<std::string> names;
  for (const auto& [name, value] : kept.properties) names.push_back(name);
  // "theta" remains because the dropped prefix is "theta_" with its underscore. The names are
  // listed in sorted order, not in the order they were set.
  EXPECT_EQ(names, (std::vector<std::string>{"mesh", "orientation.w", "orientation.z", "scale.x", "theta"}));
  std::vector<std::string> default_names;
  for (const auto& [name, value] : kept.defaults) default_names.push_back(name);
  EXPECT_EQ(default_names, (std::vector<std::string>{"orientation.w", "scale.x"}));

  // Without orientation, its default must go too, while scale and theta are untouched by the flag.
  const GameEntity turned_away = clone_entity(source, false);
  EXPECT_EQ(entity_property(turned_away, "orientation.w"), nullptr);
  EXPECT_EQ(turned_away.defaults.count("orientation.w"), 0u);
  EXPECT_NE(entity_property(turned_away, "theta"), nullptr);
  EXPECT_NE(entity_property(turned_away, "scale.x"), nullptr);
}

}  // namespace
}  // namespace tessaloom::game
