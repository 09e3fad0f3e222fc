/*
 * Checks fitted_size against a table of sizes around the box limit, with strips so thin that a
 * side nearly vanishes.
 */
#include "screenshot/fit_size.h"

#include <gtest/gtest.h>

namespace tessaloom::screenshot {
namespace {

TEST(FittedSize, FitsLargePicturesIntoTheBoxAndLeavesSmallOnesAlone) {
  const struct {
    PictureSize in, out;
  } cases[] = {
      {{1280, 720}, {640, 360}},  {{700, 3000}, {149, 640}}, {{3000, 1}, {640, 1}},  {{1, 3000}, {1, 640}},
      {{641, 641}, {640, 640}},   {{641, 640}, {640, 639}},  {{640, 640}, {640, 640}}, {{10, 10}, {10, 10}},
      {{1, 1}, {1, 1}},           {{20000, 20000}, {640, 640}}, {{1281, 720}, {640, 360}}, {{1279, 720}, {640, 360}},
      {{2000, 3}, {640, 1}},      {{2000, 5}, {640, 2}},
  };
  // Rounding shows in the last two: at 640/2000 = 0.32, 3 becomes 0.96 and so 1, 5 becomes 1.6 and
  // so 2.
  for (const auto& c : cases) {
    EXPECT_EQ(fitted_size(c.in), c.out) << c.in.width << " x " << c.in.height;
  }
}

}  // namespace
}  // namespace tessaloom::screenshot
