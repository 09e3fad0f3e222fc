/*
 * Sends real pictures through screenshot_to_avif and decodes the answers again to check size,
 * colour, transparency and orientation. Samples are made in memory, and successful conversions
 * pass through expect_keepable, which holds them to the rule for stored screenshots and hands back
 * the decoded pixels. Refusals are checked on both sides: the fixed text the caller gets and the
 * warn line that carries the decoder's reason. The last test compares the result with encodings
 * made directly at each quality.
 */
#include "screenshot/screenshot_to_avif.h"

#include <gtest/gtest.h>


#include "common/base64.h"
#include "levels/screenshot_url.h"
#include "screenshot/avif_encode.h"
#include "screenshot/decode_picture.h"
#include "screenshot/limits.h"
#include "testing/picture_samples.h"
#include "testing/recorded_log.h"

namespace tessaloom::screenshot {
namespace {

using testing::Rgb;

const std::string kTarget(kScreenshotTarget);

// Every screenshot must be one a level keeps: an 8-bit AVIF, branded
// "avif", without Exif, within the stored rule.
testing::DecodedAvif expect_keepable(const Result<Bytes>& avif, const std::string& name) {
  EXPECT_TRUE(avif) << name << ": " << (avif ? "" : avif.error().text);
  // gtest's ASSERT macros need a function that returns void, so this one returns early by hand.
  // The caller goes on with an empty picture and must check its size before reading pixels.
  if (!avif) return {};
  EXPECT_EQ(testing::major_brand(*avif), "avif") << name;
  EXPECT_FALSE(testing::contains_text(*avif, "Exif")) << name;
  // The levels' own check is asked here, so a change to what they accept shows up as a failure in
  // these tests.
  EXPECT_TRUE(levels::is_screenshot_data_url(std::string(levels::kScreenshotPrefix) + base64_encode(*avif))) << name;
  auto decoded = testing::decode_avif(*avif);
  EXPECT_TRUE(decoded.eight_bit) << name;
  return decoded;
}

// Lossy, so colours are compared with room to spare.
void expect_colour(const testing::DecodedAvif& picture, int x, int y, Rgb colour, const std::string& name) {
  const auto got = picture.at(x, y);
  // Only the three colour bands are compared; a fourth, alpha, is left to the transparency test.
  for (int b = 0; b < 3; ++b) {
    EXPECT_NEAR(got[b], colour[b], 40) << name << " at " << x << "," << y << " band " << b;
  }
}

// The longer side comes down to 640 and the other follows: 700 x 3000 is scaled by 640 / 3000, and
// 700 becomes 149.3, so 149. For 3000 x 1 the short side would come to 0.2 but must stay at 1
// pixel. Pictures already within 640 x 640 keep their size, so 10 x 10 isn't enlarged.
TEST(ScreenshotToAvif, FitsLargePicturesIntoTheBoxAndKeepsSmallOnes) {
  const struct {
    int width, height, out_width, out_height;
  } cases[] = {
      {1280, 720, 640, 360}, {700, 3000, 149, 640}, {3000, 1, 640, 1}, {640, 640, 640, 640}, {10, 10, 10, 10},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
    const auto png = testing::save_pixels(testing::solid_pixels(c.width, c.height, testing::kGreen), ".png");
    const auto decoded = expect_keepable(screenshot_to_avif(png), name);
    EXPECT_EQ(decoded.width, c.out_width) << name;
    EXPECT_EQ(decoded.height, c.out_height) << name;
    // Without this check a failed conversion would lead to reading a pixel of an empty picture.
    if (decoded.width > 0) expect_colour(decoded, decoded.width / 2, decoded.height / 2, testing::kGreen, name);
  }
}

TEST(ScreenshotToAvif, ReadsEveryFormatAndDepthAsItsColour) {
  // Red and blue lie 230 apart, far beyond the tolerance of 40, so a reader that swaps them fails.
  // BMP stores blue first, and at 63 pixels wide a 24-bit row has 189 bytes padded to 192, so a
  // reader that ignores the padding goes wrong too.
  const Rgb orange{250, 140, 20};
  const struct {
    const char* name;
    Bytes bytes;
    int width, height;
    Rgb colour;
  } cases[] = {
      {"jpeg", testing::save_pixels(testing::solid_pixels(64, 48, orange), ".jpg"), 64, 48, orange},
      {"webp", testing::save_pixels(testing::solid_pixels(64, 48, orange), ".webp"), 64, 48, orange},
      {"24-bit bmp", testing::bmp_solid(63, 47, 24, orange), 63, 47, orange},
      {"32-bit bmp", testing::bmp_solid(63, 47, 32, orange), 63, 47, orange},
      {"16-bit png", testing::png16_solid(64, 48, orange), 64, 48, orange},
      {"grey png", testing::grey_png(64, 48, 200), 64, 48, Rgb{200, 200, 200}},
      {"two-frame gif, first frame", testing::two_frame_gif(64, 48, testing::kRed, testing::kBlue), 64, 48,
       testing::kRed},
  };
  for (const auto& c : cases) {
    // A fresh log for each row, so that a line found below belongs to this picture.
    testing::RecordedLog log;
    const auto decoded = expect_keepable(screenshot_to_avif(c.bytes), c.name);
    EXPECT_TRUE(log.lines().empty()) << c.name;
    // The pixel read below is placed by the expected size, so a wrong size has to end the test
    // first.
    ASSERT_EQ(decoded.width, c.width) << c.name;
    ASSERT_EQ(decoded.height, c.height) << c.name;
    expect_colour(decoded, c.width / 2, c.height / 2, c.colour, c.name);
  }
}

TEST(ScreenshotToAvif, KeepsTransparency) {
  testing::Pixels rgba{32, 32, 4, {}};
  // i % 32 is the column: 0 to 15 are opaque and 16 to 31 fully clear. Every pixel is the same
  // red, so the halves differ in alpha alone.
  for (int i = 0; i < 32 * 32; ++i) {
    rgba.data.insert(rgba.data.end(), {255, 0, 0, static_cast<std::uint8_t>(i % 32 < 16 ? 255 : 0)});
  }
  const auto decoded = expect_keepable(screenshot_to_avif(testing::save_pixels(rgba, ".png")), "rgba png");
  ASSERT_EQ(decoded.bands, 4);
  // Columns 4 and 28 lie well inside their halves, away from the edge at 16 where lossy coding may
  // blend the two.
  EXPECT_NEAR(decoded.at(4, 16)[3], 255, 8);
  EXPECT_NEAR(decoded.at(28, 16)[3], 0, 8);
}

TEST(ScreenshotToAvif, TurnsAPictureUprightByItsExifOrientation) {
  // Stored 40 × 20, red on the left and blue on the right.
  const auto stored = testing::halves_pixels(40, 20, testing::kRed, testing::kBlue);
  const struct {
    int orientation;
    Rgb top, bottom;
  } cases[] = {
      {6, testing::kRed, testing::kBlue},  // turned a quarter clockwise: the left side is on top
      {8, testing::kBlue, testing::kRed},  // a quarter anticlockwise: the right side is on top
  };
  for (const auto& c : cases) {
    const std::string name = "orientation " + std::to_string(c.orientation);
    const auto decoded = expect_keepable(screenshot_to_avif(testing::jpeg_with_orientation(stored, c.orientation)), name);
    ASSERT_EQ(decoded.width, 20) << name;
    ASSERT_EQ(decoded.height, 40) << name;
    // Upright, the halves meet at row 20, so rows 5 and 34 are clear of the edge.
    expect_colour(decoded, 10, 5, c.top, name);
    expect_colour(decoded, 10, 34, c.bottom, name);
  }
  // A large sideways photo is fitted as it stands upright.
  const auto big = testing::jpeg_with_orientation(testing::halves_pixels(1280, 720, testing::kRed, testing::kBlue), 6);
  const auto decoded = expect_keepable(screenshot_to_avif(big), "large sideways");
  // Upright the photo is 720 x 1280; scaled by 640 / 1280 that is 360 x 640.
  EXPECT_EQ(decoded.width, 360);
  EXPECT_EQ(decoded.height, 640);
}

TEST(ScreenshotToAvif, RefusesWhatIsNoReadablePictureWithTheDecodersText) {
  const auto png = testing::save_pixels(testing::noise_pixels(200, 200, 3), ".png");
  // Half of the file still begins with a whole PNG signature, so the refusal has to come from
  // decoding and not from the format check.
  const Bytes truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  const std::string text = "just some words";
  const struct {
    const char* name;
    Bytes bytes;
    const char* reason;  // part of the warn line's text
  } cases[] = {
      {"tiff", testing::save_pixels(testing::solid_pixels(8, 8, testing::kRed), ".tif"), "no PNG, JPEG, GIF, WebP or BMP"},
      {"text", Bytes(text.begin(), text.end()), "no PNG, JPEG, GIF, WebP or BMP"},
      {"empty", Bytes{}, "no PNG, JPEG, GIF, WebP or BMP"},
      {"20000 x 20000 header", testing::png_header_only(20000, 20000), "needs more than 512 MiB"},
      {"truncated png", truncated, ""},
  };
  for (const auto& c : cases) {
    testing::RecordedLog log;
    auto avif = screenshot_to_avif(c.bytes);
    ASSERT_FALSE(avif) << c.name;
    EXPECT_EQ(avif.error().text, kUnreadable) << c.name;
    const auto lines = log.lines();
    // Exactly one line: a refusal that is logged twice, or not at all, fails here.
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].level, logs::Level::warn) << c.name;
    EXPECT_EQ(lines[0].target, kTarget) << c.name;
    EXPECT_TRUE(lines[0].message.starts_with("couldn't read a screenshot: ")) << lines[0].message;
    EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;
    // Some text must follow the prefix, whatever part of it the row asks for.
    EXPECT_GT(lines[0].message.size(), std::string_view("couldn't read a screenshot: ").size()) << c.name;
  }
}

TEST(ScreenshotToAvif, StepsDownTheQualitiesWhenTheFirstResultsAreTooBig) {
  // Noise doesn't compress: at 640 × 640 it is over the limit at 80 and 65.
  const auto png = testing::save_pixels(testing::noise_pixels(640, 640, 4), ".png");
  auto picture = decode_picture(png);
  ASSERT_TRUE(picture) << picture.error().text;
  auto at80 = encode_avif(*picture, 80), at65 = encode_avif(*picture, 65), at50 = encode_avif(*picture, 50);
  ASSERT_TRUE(at80 && at65 && at50);
  // These checks guard the test's own premise. If an encoder change made the noise fit at 65, the
  // comparison with the result at 50 would mean nothing, and the failure here says so.
  ASSERT_GT(at80->size(), kLargestAvif);
  ASSERT_GT(at65->size(), kLargestAvif);
  ASSERT_LE(at50->size(), kLargestAvif);
  auto avif = screenshot_to_avif(png);
  expect_keepable(avif, "noise");
  // Comparing bytes relies on the encoder giving the same output for the same picture and quality.
  EXPECT_TRUE(*avif == *at50) << "the result is the encoding at 50";
}

}  // namespace
}  // namespace tessaloom::screenshot
