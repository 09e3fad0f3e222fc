/*
 * Encodes one decoded picture twice, through encode_avif and through a direct libvips save that
 * names the speed instead of the effort, then compares the two files byte for byte. The other save
 * options are the same in both, so the comparison rests on the effort alone.
 */
#include "screenshot/avif_encode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "screenshot/decode_picture.h"
#include "screenshot/vips_session.h"
#include "testing/picture_samples.h"

namespace tessaloom::screenshot {
namespace {

// The library's effort is 9 minus aom's speed; the deprecated `speed`
// option names aom's own scale, so both must give the very same file.
TEST(EncodeAvif, EffortThreeIsAomsSpeedSix) {
  auto picture = decode_picture(testing::save_pixels(testing::capture_like_pixels(320, 180), ".png"));
  ASSERT_TRUE(picture) << picture.error().text;
  auto ours = encode_avif(*picture, 80);
  ASSERT_TRUE(ours) << ours.error().text;

  // This direct call needs a started library, which decode_picture has seen to above.
  ImagePtr image(vips_image_new_from_memory(picture->pixels.data(), picture->pixels.size(), picture->width,
                                            picture->height, 4, VIPS_FORMAT_UCHAR));
  ASSERT_TRUE(image);
  image->Type = VIPS_INTERPRETATION_sRGB;
  void* buffer = nullptr;
  std::size_t length = 0;
  ASSERT_EQ(vips_heifsave_buffer(image.get(), &buffer, &length, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1,
                                 "encoder", VIPS_FOREIGN_HEIF_ENCODER_AOM, "speed", 6, "Q", 80, "bitdepth", 8,
                                 "strip", TRUE, nullptr),
            0)
      << vips_failure("");
  // The vector holds its own copy, so the library's buffer can be released at once.
  const Bytes by_speed(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  EXPECT_EQ(*ours, by_speed);
  EXPECT_NE(*ours, *encode_avif(*picture, 65)) << "the quality reaches the encoder";
}

}  // namespace
}  // namespace tessaloom::screenshot
