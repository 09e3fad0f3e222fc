#include "screenshot/decode_picture.h"

#include <gtest/gtest.h>

#include "screenshot/fit_size.h"
#include "testing/picture_samples.h"

namespace tessaloom::screenshot {
namespace {

// The resampler picks its own output size from the scale; both scales are
// given so that it lands on the fitted size exactly, for awkward sizes too.
TEST(DecodePicture, ComesOutAtTheFittedSizeExactly) {
  const PictureSize sizes[] = {{641, 641}, {641, 17}, {1279, 719}, {1281, 721}, {999, 641}, {643, 3},
                               {3001, 7},  {7, 3001}, {2000, 1999}, {1920, 1080}, {4096, 2160}, {700, 3000}};
  for (const auto& size : sizes) {
    auto picture = decode_picture(testing::save_pixels(testing::solid_pixels(size.width, size.height, testing::kRed),
                                                       ".png[compression=1]"));
    ASSERT_TRUE(picture) << picture.error().text;
    const PictureSize expected = fitted_size(size);
    EXPECT_EQ(picture->width, expected.width) << size.width << " x " << size.height;
    EXPECT_EQ(picture->height, expected.height) << size.width << " x " << size.height;
    EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(expected.width) * expected.height * 4);
    EXPECT_EQ(picture->pixels[0], 255);
    EXPECT_EQ(picture->pixels[3], 255) << "opaque when the picture had no alpha";
  }
}

}  // namespace
}  // namespace tessaloom::screenshot
