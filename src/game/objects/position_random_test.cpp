/*
 * Pins the position random to fixed values, then checks its rules over a grid of cells. The worked
 * cases tie the hash, the unit and the turns together, so a changed mixing constant fails there
 * even when the ranges still hold. The last test takes the two truncating conversions to their
 * edges.
 */
#include "game/objects/position_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessaloom::game {
namespace {

TEST(PositionRandom, HashesAndUnitsMatchTheirWorkedValues) {
  struct Case {
    std::int64_t x, y, z;
    std::uint64_t seed;
    std::uint64_t hash;
    double unit;
  };
  // Worked in python3 from the mix and the splitmix64 finaliser; negative
  // coordinates enter as their two's complement bits.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0.0},
      {1, 0, 0, 0, 0xe220a8397b1dcdafULL, 0.8833108082136426},
      {-1, 0, 0, 0, 0x336503c6b835bec0ULL, 0.20076011277725214},
      {0, -1, 0, 0, 0x01d77c047f07f782ULL, 0.00719428167124625},
      {3, 4, 5, 6, 0x4beaf0f613d74a0dULL, 0.29655366904975466},
      {-7, 2, -3, 0xffffffffffffffffULL, 0xf723e21e172bcf52ULL, 0.9653912852729},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z << " seed " << c.seed);
    EXPECT_EQ(position_hash(c.x, c.y, c.z, c.seed), c.hash);
    // Exact equality holds for these doubles: the unit is a 53-bit integer scaled by a power of
    // two, so no rounding enters.
    EXPECT_EQ(position_unit(c.x, c.y, c.z, c.seed), c.unit);
    EXPECT_EQ(position_quarter_turns(c.x, c.y, c.z, c.seed), c.hash >> 62);
  }
}

TEST(PositionRandom, UnitsLieInTheHalfOpenRangeAndTheirQuarterIsTheTopTwoBits) {
  for (std::int64_t x = -40; x <= 40; ++x) {
    for (std::int64_t y = -40; y <= 40; y += 3) {
      for (const std::uint64_t seed : {0ULL, 1ULL, 256ULL * 3 + 5, 0x9e3779b97f4a7c15ULL}) {
        const double u = position_unit(x, y, x ^ y, seed);
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        // Multiplying by 4 is exact too, so the floor reads just the top two bits: 0.8833 gives
        // 3.53, hence 3 turns.
        ASSERT_EQ(static_cast<int>(std::floor(4 * u)), position_quarter_turns(x, y, x ^ y, seed));
      }
    }
  }
  // The largest hash still gives a unit below 1.
  EXPECT_LT(static_cast<double>(~std::uint64_t{0} >> 11) * 0x1.0p-53, 1.0);
}

TEST(PositionRandom, IndexesTruncateAndSaturate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double u;
    std::uint64_t n;
    std::uint64_t index;
  };
  // 0.1999 · 5 is 0.9995 and truncates to 0, while 7.5 · 5 is 37.5 and saturates to 4.
  const Case cases[] = {
      {0.0, 5, 0},         {0.1999, 5, 0},  {0.2, 5, 1},    {0.9999999999999999, 5, 4}, {1.0, 5, 4},
      {7.5, 5, 4},         {-0.5, 5, 0},    {nan, 5, 0},    {0.5, 1, 0},                {0.5, 0, 0},
      {0.999, 1ULL << 62, static_cast<std::uint64_t>(0.999 * 0x1.0p62)},
  };
  for (const Case& c : cases) EXPECT_EQ(unit_index(c.u, c.n), c.index) << c.u << " of " << c.n;

  EXPECT_EQ(saturating_u32(-1.0), 0u);
  EXPECT_EQ(saturating_u32(nan), 0u);
  EXPECT_EQ(saturating_u32(41.99), 41u);
  EXPECT_EQ(saturating_u32(4294967295.5), 4294967295u);
  EXPECT_EQ(saturating_u32(1e30), 4294967295u);
}

}  // namespace
}  // namespace tessaloom::game
