// Pictures for the screenshot tests and benchmarks, written by the picture
// library's own savers (or by hand where a saver can't make the case), and a
// reader of the AVIFs that come out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/app_handle.h"

namespace tessaloom::testing {

using Rgb = std::array<std::uint8_t, 3>;

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

// Uncompressed pixels, rows top to bottom, `bands` 8-bit samples a pixel.
struct Pixels {
  int width = 0;
  int height = 0;
  int bands = 3;
  std::vector<std::uint8_t> data;
};

Pixels solid_pixels(int width, int height, Rgb colour);
// The left half `left`, the right half `right`: shows which way a picture turned.
Pixels halves_pixels(int width, int height, Rgb left, Rgb right);
// Random samples in every band (alpha too when bands is 4).
Pixels noise_pixels(int width, int height, int bands, unsigned seed = 1);
// Something like a capture of the 3D view: a sky gradient, a checkered
// ground and a few blocks with soft edges.
Pixels capture_like_pixels(int width, int height);

// Saved through the library's saver for `suffix` (".png", ".jpg", ".webp",
// ".gif", ".tif", with options in brackets as the library reads them).
Bytes save_pixels(const Pixels& pixels, std::string_view suffix);
// A JPEG whose Exif orientation tag is `orientation`.
Bytes jpeg_with_orientation(const Pixels& pixels, int orientation);
// A 16-bit RGB PNG of one colour (samples scaled from 8 bits), and an 8-bit grey one.
Bytes png16_solid(int width, int height, Rgb colour);
Bytes grey_png(int width, int height, std::uint8_t grey);
// A two-frame GIF: the first frame `first`, the second `second`.
Bytes two_frame_gif(int width, int height, Rgb first, Rgb second);
// A BMP of 24 or 32 bits a pixel, written by hand.
Bytes bmp_solid(int width, int height, int bits, Rgb colour);
// A PNG whose header claims width × height, with a valid CRC and no pixels.
Bytes png_header_only(std::uint32_t width, std::uint32_t height);

// An AVIF read back.
struct DecodedAvif {
  int width = 0;
  int height = 0;
  int bands = 0;
  bool eight_bit = false;
  std::vector<std::uint8_t> data;  // `bands` samples a pixel
  std::array<int, 4> at(int x, int y) const;
};
DecodedAvif decode_avif(const Bytes& avif);

// The four-letter brand of an ISO-BMFF file's "ftyp" box, or "".
std::string major_brand(const Bytes& file);
// True when the bytes contain `text` anywhere (an "Exif" item, say).
bool contains_text(const Bytes& bytes, std::string_view text);

}  // namespace tessaloom::testing
