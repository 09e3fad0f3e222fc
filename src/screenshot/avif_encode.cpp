#include "screenshot/avif_encode.h"

#include <cstring>

#include "screenshot/vips_session.h"

namespace tessaloom::screenshot {

// aom's speed 6 as the library spells it: effort is 9 − speed.
constexpr int kEffort = 3;

Result<Bytes> encode_avif(const RgbaPicture& picture, int quality) {
  if (auto started = start_vips(); !started) return started.error();
  ImagePtr image(vips_calls().image_new_from_memory(picture.pixels.data(), picture.pixels.size(), picture.width,
                                                    picture.height, 4, VIPS_FORMAT_UCHAR));
  if (!image) return error(vips_failure("the picture couldn't be prepared for encoding"));
  image->Type = VIPS_INTERPRETATION_sRGB;

  void* buffer = nullptr;
  std::size_t length = 0;
  // AV1 explicitly: the default HEVC would write a "heic" file, which no
  // level keeps. strip drops Exif and the rest, so a photo's place doesn't
  // travel inside a level. libheif codes the alpha at the colour's quality.
  if (vips_calls().heifsave_buffer(image.get(), &buffer, &length, "compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1,
                                   "encoder", VIPS_FOREIGN_HEIF_ENCODER_AOM, "effort", kEffort, "Q", quality,
                                   "bitdepth", 8, "strip", TRUE, nullptr) != 0) {
    return error(vips_failure("the screenshot couldn't be encoded"));
  }
  Bytes bytes(length);
  std::memcpy(bytes.data(), buffer, length);
  g_free(buffer);
  return bytes;
}

}  // namespace tessaloom::screenshot
