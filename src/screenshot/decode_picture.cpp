#include "screenshot/decode_picture.h"

#include <fmt/format.h>

#include <cstring>
#include <utility>

#include "screenshot/fit_size.h"
#include "screenshot/limits.h"
#include "screenshot/picture_format.h"
#include "screenshot/vips_session.h"

namespace tessaloom::screenshot {
namespace {

// Each step takes the image it works on and answers the next one, so a
// failure anywhere is one value and every image is released.
using Step = int (*)(VipsImage* in, VipsImage** out);

Result<ImagePtr> load(PictureFormat format, std::span<const std::uint8_t> bytes) {
  // The loaders only read from the buffer; their C signature isn't const.
  void* data = const_cast<std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  // Sequential access streams the pixels through the fit instead of
  // decoding the whole picture first; fail_on error makes a damaged file a
  // failure instead of a picture padded with grey.
  VipsImage* out = nullptr;
  int failed = 0;
  switch (format) {
    case PictureFormat::png:
      failed = vips_calls().pngload_buffer(data, size, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                           VIPS_FAIL_ON_ERROR, nullptr);
      break;
    case PictureFormat::jpeg:
      failed = vips_calls().jpegload_buffer(data, size, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                            VIPS_FAIL_ON_ERROR, nullptr);
      break;
    case PictureFormat::gif:
      failed = vips_calls().gifload_buffer(data, size, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                           VIPS_FAIL_ON_ERROR, "page", 0, "n", 1, nullptr);
      break;
    case PictureFormat::webp:
      failed = vips_calls().webpload_buffer(data, size, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                            VIPS_FAIL_ON_ERROR, "page", 0, "n", 1, nullptr);
      break;
    case PictureFormat::bmp:
      // The only loader of this build that reads BMP.
      failed = vips_calls().magickload_buffer(data, size, &out, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                              VIPS_FAIL_ON_ERROR, "page", 0, "n", 1, nullptr);
      break;
  }
  if (failed != 0) return error(vips_failure("the picture couldn't be decoded"));
  return ImagePtr(out);
}

int orientation_of(VipsImage* image) {
  int orientation = 1;
  if (vips_calls().image_get_typeof(image, VIPS_META_ORIENTATION) != 0 &&
      vips_calls().image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
    vips_calls().error_clear();
    return 1;
  }
  return orientation;
}

// Orientations 5 to 8 turn the stored picture by a quarter.
bool turns_sideways(int orientation) { return orientation >= 5 && orientation <= 8; }

Result<ImagePtr> fit(ImagePtr image) {
  const int orientation = orientation_of(image.get());
  const bool sideways = turns_sideways(orientation);
  const PictureSize stored{image->Xsize, image->Ysize};
  // The box holds the upright picture, so a sideways one is fitted with its
  // sides swapped; it is turned upright after the fit, on the small copy.
  const PictureSize upright = sideways ? PictureSize{stored.height, stored.width} : stored;
  const PictureSize fitted_upright = fitted_size(upright);
  const PictureSize target = sideways ? PictureSize{fitted_upright.height, fitted_upright.width} : fitted_upright;
  if (target == stored) return image;
  VipsImage* out = nullptr;
  // Both scales are given so that both sides come out exactly; gap 0 keeps
  // the whole reduction Lanczos3 (the default shrinks with a box filter
  // first).
  if (vips_calls().resize(image.get(), &out, static_cast<double>(target.width) / stored.width, "vscale",
                          static_cast<double>(target.height) / stored.height, "kernel", VIPS_KERNEL_LANCZOS3, "gap",
                          0.0, nullptr) != 0) {
    return error(vips_failure("the picture couldn't be resized"));
  }
  return ImagePtr(out);
}

Result<ImagePtr> apply(ImagePtr image, Step step, std::string_view what) {
  VipsImage* out = nullptr;
  if (step(image.get(), &out) != 0) return error(vips_failure(what));
  return ImagePtr(out);
}

int to_srgb_profile(VipsImage* in, VipsImage** out) {
  return vips_calls().icc_transform(in, out, "srgb", "embedded", TRUE, "depth", 8, nullptr);
}
int to_srgb(VipsImage* in, VipsImage** out) {
  return vips_calls().colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
}
int to_uchar(VipsImage* in, VipsImage** out) { return vips_calls().cast_uchar(in, out, nullptr); }
int add_alpha(VipsImage* in, VipsImage** out) { return vips_calls().addalpha(in, out, nullptr); }
int upright(VipsImage* in, VipsImage** out) { return vips_calls().autorot(in, out, nullptr); }

Result<ImagePtr> to_rgba8(ImagePtr image) {
  Result<ImagePtr> current = std::move(image);
  if (vips_calls().image_get_typeof(current->get(), VIPS_META_ICC_NAME) != 0) {
    current = apply(std::move(*current), to_srgb_profile, "the picture's colour profile couldn't be applied");
    if (!current) return current;
  }
  // A plain cast would clip 16-bit samples; the colour space conversion
  // scales them, and turns grey into RGB.
  current = apply(std::move(*current), to_srgb, "the picture couldn't be converted to sRGB");
  if (!current) return current;
  if ((*current)->BandFmt != VIPS_FORMAT_UCHAR) {
    current = apply(std::move(*current), to_uchar, "the picture couldn't be converted to 8 bits");
    if (!current) return current;
  }
  if ((*current)->Bands == 3) {
    current = apply(std::move(*current), add_alpha, "the picture couldn't get an alpha channel");
    if (!current) return current;
  }
  if ((*current)->Bands != 4) return error(fmt::format("a picture of {} bands can't be read", (*current)->Bands));
  return current;
}

}  // namespace

Result<RgbaPicture> decode_picture(std::span<const std::uint8_t> bytes) {
  if (auto started = start_vips(); !started) return started.error();
  const auto format = picture_format(bytes);
  if (!format) return error("the file is no PNG, JPEG, GIF, WebP or BMP picture");

  auto loaded = load(*format, bytes);
  if (!loaded) return loaded.error();
  const VipsImage* header = loaded->get();
  const auto pixel_bytes = vips_calls().format_sizeof_unsafe(header->BandFmt) * header->Bands;
  const unsigned long long needed = static_cast<unsigned long long>(pixel_bytes) *
                                    static_cast<unsigned long long>(header->Xsize) *
                                    static_cast<unsigned long long>(header->Ysize);
  if (needed > kDecodeBudget) {
    return error(fmt::format("a picture of {} × {} pixels needs more than {} MiB to decode", header->Xsize,
                             header->Ysize, kDecodeBudget >> 20));
  }

  auto fitted = fit(std::move(*loaded));
  if (!fitted) return fitted.error();
  auto rgba = to_rgba8(std::move(*fitted));
  if (!rgba) return rgba.error();
  // The pipeline is lazy: the pixels decode here, once. Everything the
  // encoder reads afterwards comes from this copy.
  ImagePtr in_memory(vips_calls().image_copy_memory(rgba->get()));
  if (!in_memory) return error(vips_failure("the picture couldn't be decoded"));
  auto turned = apply(std::move(in_memory), upright, "the picture couldn't be turned upright");
  if (!turned) return turned.error();

  std::size_t size = 0;
  void* pixels = vips_calls().image_write_to_memory(turned->get(), &size);
  if (!pixels) return error(vips_failure("the picture couldn't be decoded"));
  RgbaPicture picture;
  picture.width = (*turned)->Xsize;
  picture.height = (*turned)->Ysize;
  picture.pixels.resize(size);
  std::memcpy(picture.pixels.data(), pixels, size);
  g_free(pixels);
  return picture;
}

}  // namespace tessaloom::screenshot
