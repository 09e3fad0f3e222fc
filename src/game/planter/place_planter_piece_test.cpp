/*
 * Checks what a catalogue piece turns into when it is placed in a cell: trim turns, offsets,
 * fill-map scales and flower tints. The placement tests build a piece with made and a cell with
 * context_at, call place_planter_piece and read the Placement appended to out. The context carries
 * the fill maps, the tint table and the flower counter from call to call, so a test that needs a
 * fresh count builds a new one. Expected shifts rest on the built-in mesh boxes, and the hash test
 * recomputes position_unit step by step.
 */
#include "game/planter/place_planter_piece.h"

#include <gtest/gtest.h>

#include <random>

#include "game/objects/position_random.h"
#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

// The sine and cosine of 45 degrees. A quaternion holds half its angle, so z = w = kH is a quarter
// turn about z.
constexpr double kH = 0.7071067811865476;

// The box has to be the turned footprint plus the offset, as in the catalogue, so the template is
// assigned before piece_footprint measures it and the offset is added to both edges of each axis.
PlanterPiece made(std::string mesh, double ox, double oy, std::optional<std::uint8_t> side = {},
                  double turn_z = 0.0, double turn_w = 1.0) {
  auto e = testing::entity("Inanimate").set("mesh", std::move(mesh));
  if (turn_z != 0.0) e.set("orientation.z", turn_z);
  if (turn_w != 1.0) e.set("orientation.w", turn_w, 1.0);
  PlanterPiece p;
  p.template_entity = e;
  p.offset_x = ox, p.offset_y = oy;
  p.z = 0.5;
  p.box = piece_footprint(p.template_entity);
  p.box[0] += ox, p.box[2] += ox, p.box[1] += oy, p.box[3] += oy;
  p.side = side;
  return p;
}

// The cell goes in twice, as integers and as doubles, and the two must agree. The fill maps stay
// at identity and tints stays null, which selects the built-in table.
FillContext context_at(std::int64_t x, std::int64_t y) {
  FillContext c;
  c.x = x, c.y = y;
  c.fx = static_cast<double>(x), c.fy = static_cast<double>(y);
  return c;
}

TEST(PlanterPlacement, TrimsAreTurnedToFaceOutward) {
  // An unturned trim points its local x (and its face) to +x.
  const PlanterPiece trim = made("ARCH_MOR_Trim_A", 0.0, 0.0, 0);
  struct Case {
    std::uint8_t side, turns, want_turns;
  };
  // Each row is the side, the turns passed in and the turns expected. Sides 0 and 2 want the trim
  // facing along their own axis, so {0, 2, 0} is flipped by a half turn while {2, 2, 2} is left as
  // it came.
  const Case cases[] = {
      {0, 0, 0}, {0, 2, 0}, {2, 2, 2}, {2, 0, 2},
      // Both y sides keep a trim only when it points to −y.
      {1, 1, 3}, {1, 3, 3}, {3, 3, 3}, {3, 1, 3},
  };
  for (const Case& c : cases) {
    FillContext context = context_at(0, 0);
    std::vector<Placement> out;
    place_planter_piece(context, trim, c.turns, true, c.side, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].turns, c.want_turns) << int(c.side) << " " << int(c.turns);
    // A flipped trim keeps its box centre: twice the centre added, then turned.
    const double shift = c.turns == c.want_turns ? 0.0 : 2.0 * 0.529;
    // The Trim_A box runs from 0.477 to 0.581 in x, so its middle is 0.529 and a flip adds 1.058.
    // That shift lies along the direction local x has after want_turns: {0, 2, 0} expects (1.058,
    // 0) and {1, 1, 3} expects (0, -1.058).
    const auto [px, py] = std::array<double, 2>{c.want_turns == 0 ? shift : c.want_turns == 2 ? -shift : 0.0,
                                                c.want_turns == 1 ? shift : c.want_turns == 3 ? -shift : 0.0};
    EXPECT_NEAR(out[0].position[0], px, 1e-12) << int(c.side) << " " << int(c.turns);
    EXPECT_NEAR(out[0].position[1], py, 1e-12) << int(c.side) << " " << int(c.turns);
  }
  // Without the check the turns stay.
  FillContext context = context_at(0, 0);
  // Side 0 with turns 2 was flipped to 0 in the table above, so a 2 here shows that trim_check
  // alone makes the difference.
  std::vector<Placement> out;
  place_planter_piece(context, trim, 2, false, 0, out);
  EXPECT_EQ(out[0].turns, 2);
}

TEST(PlanterPlacement, OffsetsTurnIntoTheCell) {
  FillContext context = context_at(4, 7);
  std::vector<Placement> out;
  const PlanterPiece palm = made("FOL_TROP_Palm_B", 0.3, 0.0);
  place_planter_piece(context, palm, 1, false, 0, out);
  ASSERT_EQ(out.size(), 1u);
  // One quarter turn carries the offset (0.3, 0) to (0, 0.3), which added to cell (4, 7) gives (4,
  // 7.3). The expected z is the piece's own 0.5 plus 0.01.
  EXPECT_EQ(out[0].position, (Vec3{4.0, 7.3, 0.51}));
  EXPECT_EQ(out[0].scale, (Vec3{1.0, 1.0, 1.0}));
  // The placement points at the piece's template, so palm has to outlive out.
  EXPECT_EQ(out[0].template_entity, &palm.template_entity);
  EXPECT_FALSE(out[0].tinted);
}

TEST(PlanterPlacement, FillMapsScaleTheLocalAxisAlongTheWorldAxis) {
  FillContext context = context_at(0, 0);
  // An AxisMap lists its offset first and its scale second, so this one stretches by 1.5 without
  // moving.
  context.records[0].x_map = {0.0, 1.5};
  context.records[0].y_map = {0.1, 2.0};
  std::vector<Placement> out;
  // Turned a quarter, its local x lies along world y.
  const PlanterPiece hedge = made("ARCH_EURO_Gardens_Hedge_Block_A", 0.0, 0.25, std::nullopt, kH, kH);
  place_planter_piece(context, hedge, 0, false, 0, out);
  // Local x lies along world y and takes the y map's 2.0, while local y lies along world x and
  // takes 1.5. Without the swap the result would be (1.5, 2, 1).
  EXPECT_EQ(out[0].scale, (Vec3{2.0, 1.5, 1.0}));
  EXPECT_DOUBLE_EQ(out[0].position[1], 0.25 * 2.0 + 0.1);
  // A side piece gets no maps, nor does a piece of another prefix.
  place_planter_piece(context, made("ARCH_EURO_Gardens_Hedge_Block_A", 0.0, 0.25, 1), 0, false, 1, out);
  place_planter_piece(context, made("FOL_TROP_Palm_B", 0.0, 0.25), 0, false, 0, out);
  // The two pieces just placed were temporaries, so their template pointers no longer lead
  // anywhere. Only scale and position, which the placement holds itself, may be read here.
  EXPECT_EQ(out[1].scale, (Vec3{1.0, 1.0, 1.0}));
  EXPECT_EQ(out[2].position[1], 0.25);
  // A field uses the second record; tilted, it has no local axis and its
  // box centre is moved instead.
  context.records[1].x_map = {0.2, 1.0};
  // Half angles of pi/8 make a 45 degree turn. Each horizontal local axis then reaches only about
  // 0.707 along world x, below the 0.95 that local_axis_along asks for. With scale 1 the centre
  // moves by the map's offset, 0.2.
  const PlanterPiece field = made("ARCH_EURO_Gardens_Vegetable_PlowedField_A", 0.0, 0.0, std::nullopt,
                                  std::sin(M_PI / 8), std::cos(M_PI / 8));
  place_planter_piece(context, field, 0, false, 0, out);
  EXPECT_EQ(out[3].scale, (Vec3{1.0, 1.0, 1.0}));
  EXPECT_NEAR(out[3].position[0], 0.2, 1e-12);
}

// The SplitMix64 finisher. It relies on unsigned multiplication wrapping at 64 bits.
std::uint64_t splitmix_finish(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

TEST(PlanterPlacement, TheFlowerHashIsThePositionUnit) {
  std::mt19937_64 random(32);
  for (int i = 0; i < 200; ++i) {
    // The growing shifts sweep from full-width values down to a few bits, so both huge and small
    // coordinates are tried. The fixed seed keeps a failure repeatable.
    const auto x = static_cast<std::int64_t>(random()) >> (i % 60);
    const auto y = -static_cast<std::int64_t>(random() >> (i % 61));
    const std::uint64_t n = random() % 9;
    const auto ux = static_cast<std::uint64_t>(x), uy = static_cast<std::uint64_t>(y);
    // The subtracted constant equals adding 31 times the multiplier of n, modulo 2^64. The term is
    // therefore (31 + n) times that multiplier, which is why position_unit is called with 31 + n.
    const std::uint64_t h = (ux * 0x9e3779b97f4a7c15ULL) ^ (uy * 0xc2b2ae3d27d4eb4fULL) ^
                            (n * 0x165667b19e3779f9ULL - 0x4b89717dd7483ad9ULL);
    // Dropping 11 bits leaves 53, as many as a double holds exactly, so scaling by 2^-53 gives a
    // unit in [0, 1) without rounding and exact equality can be asked for.
    EXPECT_EQ(static_cast<double>(splitmix_finish(h) >> 11) * 0x1.0p-53, position_unit(x, y, 0, 31 + n));
  }
}

TEST(PlanterPlacement, FlowerTints) {
  const FlowerTints& tints = builtin_flower_tints();
  ASSERT_EQ(tints[0].size(), 1u);
  ASSERT_EQ(tints[1].size(), 1u);
  ASSERT_EQ(tints[2].size(), 1u);
  ASSERT_EQ(tints[3].size(), 43u);
  EXPECT_EQ(tints[2][0].tint_a, tints[2][0].tint_b);
  EXPECT_EQ(tints[3][0].tint_a, (Vec3{0.3243655562400818, 0.01895148865878582, 0.5681662559509277}));
  EXPECT_EQ(tints[3][1].tint_b, (Vec3{0.46307373046875, 0.11147000640630722, 0.5212188959121704}));
  EXPECT_EQ(tints[3][2].tint_a, (Vec3{0.4146515429019928, 0.11086665093898773, 0.774979829788208}));
  EXPECT_EQ(tints[3][2].tint_b, (Vec3{0.5640162229537964, 0.0, 0.49703601002693176}));
  for (const TintPair& t : tints[3]) {
    EXPECT_TRUE(t.tint_a[0] >= 0.0635 && t.tint_a[0] <= 0.5656);
    EXPECT_TRUE(t.tint_a[1] >= 0.0 && t.tint_a[1] <= 0.2226);
    EXPECT_TRUE(t.tint_a[2] >= 0.3974 && t.tint_a[2] <= 0.7750);
    EXPECT_TRUE(t.tint_b[0] >= 0.3329 && t.tint_b[0] <= 0.7197);
    EXPECT_TRUE(t.tint_b[1] >= 0.0 && t.tint_b[1] <= 0.2393);
    EXPECT_TRUE(t.tint_b[2] >= 0.4339 && t.tint_b[2] <= 0.7235);
  }

  // A table of markers: the entry's number in tint_a.x.
  FlowerTints marked;
  for (std::size_t g = 0; g < 4; ++g)
    for (std::size_t i = 0; i < (g == 3 ? 43u : 1u); ++i)
      marked[g].push_back({{static_cast<double>(g * 100 + i), 0, 0}, {}});
  // Four times 0.99 is 3.96: group 3 with 0.96 left, and 0.96 of 43 entries is 41.28, so entry 41
  // and marker 341.
  EXPECT_EQ(tint_for_unit(marked, 0.99).tint_a[0], 341.0);
  EXPECT_EQ(tint_for_unit(marked, 0.0).tint_a[0], 0.0);
  EXPECT_EQ(tint_for_unit(marked, 0.5).tint_a[0], 200.0);
  // The largest double below 1 must still land on the last entry, 42, and not one past the end of
  // the group.
  EXPECT_EQ(tint_for_unit(marked, std::nextafter(1.0, 0.0)).tint_a[0], 342.0);

  // Three flowers in one cell take the counters 0, 1 and 2, every time.
  const PlanterPiece flower = made("FOL_DECI_Vine_Flowers_B", 0.0, 0.0);
  for (int round = 0; round < 2; ++round) {
    // A new context restarts the counter at 0, so both rounds must give the same three tints. Kept
    // across rounds, it would go on to 3, 4 and 5.
    FillContext context = context_at(-3, 5);
    context.tints = &marked;
    std::vector<Placement> out;
    for (int i = 0; i < 3; ++i) place_planter_piece(context, flower, 0, false, 0, out);
    EXPECT_EQ(context.flower_counter, 3u);
    for (std::uint64_t n = 0; n < 3; ++n) {
      EXPECT_TRUE(out[n].tinted);
      EXPECT_EQ(out[n].tint_a, flower_tint(marked, -3, 5, n).tint_a);
    }
  }
}

}  // namespace
}  // namespace tessaloom::game
