/*
 * Makes test pictures in memory and reads AVIFs back. The pixel builders fill a Pixels, image_of
 * copies that into a vips image and write() encodes it, while the BMP and the header-only PNG are
 * put together byte by byte without vips. image_of and decode_avif start vips themselves, so
 * callers need no setup first. Library failures are thrown as runtime_error.
 */
#include "testing/picture_samples.h"

#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "screenshot/vips_session.h"

namespace tessaloom::testing {
namespace {

using screenshot::ImagePtr;

void require_vips() {
  if (auto started = screenshot::start_vips(); !started) throw std::runtime_error(started.error().text);
}

[[noreturn]] void fail(std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + screenshot::vips_failure("no details"));
}

// A copy of the pixels, so the image may outlive them.
ImagePtr image_of(const Pixels& pixels) {
  require_vips();
  ImagePtr image(vips_image_new_from_memory_copy(pixels.data.data(), pixels.data.size(), pixels.width, pixels.height,
                                                 pixels.bands, VIPS_FORMAT_UCHAR));
  if (!image) fail("image from memory");
  // One band is grey and two are grey with alpha; three are sRGB and four add alpha. The savers
  // and vips_colourspace go by this tag.
  image->Type = pixels.bands <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
  return image;
}

// The suffix picks the saver. The library allocates the buffer with GLib, so it is copied and then
// released with g_free.
Bytes write(VipsImage* image, std::string_view suffix) {
  void* buffer = nullptr;
  std::size_t length = 0;
  if (vips_image_write_to_buffer(image, std::string(suffix).c_str(), &buffer, &length, nullptr) != 0) fail("save");
  Bytes bytes(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return bytes;
}

// Low byte first, as BMP wants: 0x1234 becomes 34 12. PNG wants the high byte first, hence
// put_be32.
void put_u16(Bytes& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}
void put_be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the polynomial
    // is mixed in without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void png_chunk(Bytes& out, std::string_view type, const Bytes& body) {
  put_be32(out, static_cast<std::uint32_t>(body.size()));
  // The CRC covers the type and the body but not the length, so its start is marked after the
  // length is written.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

Pixels solid_pixels(int width, int height, Rgb colour) {
  Pixels p{width, height, 3, {}};
  p.data.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int i = 0; i < width * height; ++i) p.data.insert(p.data.end(), colour.begin(), colour.end());
  return p;
}

Pixels halves_pixels(int width, int height, Rgb left, Rgb right) {
  Pixels p{width, height, 3, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With an odd width the middle column goes right: at width 5, columns 0 and 1 are left and 2
      // to 4 right.
      const Rgb& c = x < width / 2 ? left : right;
      p.data.insert(p.data.end(), c.begin(), c.end());
    }
  }
  return p;
}

Pixels noise_pixels(int width, int height, int bands, unsigned seed) {
  Pixels p{width, height, bands, {}};
  std::mt19937 generator(seed);
  p.data.resize(static_cast<std::size_t>(width) * height * bands);
  // The standard fixes what mt19937 yields for a seed, so equal arguments give equal pictures
  // everywhere. The top byte of each 32-bit number is used.
  for (auto& sample : p.data) sample = static_cast<std::uint8_t>(generator() >> 24);
  return p;
}

Pixels capture_like_pixels(int width, int height) {
  Pixels p{width, height, 4, {}};
  p.data.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.data[(static_cast<std::size_t>(y) * width + x) * 4];
      int r, g, b;
      if (y < height * 2 / 5) {  // sky, lighter towards the horizon
        // At height 100 the top row is (90, 140, 220) and row 39, the last of the sky, is (129,
        // 171, 220).
        r = 90 + 100 * y / height;
        g = 140 + 80 * y / height;
        b = 220;
      } else {  // ground tiles with a little shading
        // A grid of 16 by 9 tiles, coloured by whether column plus row is even. At 1600×900 the
        // pixel (150, 450) is in column 1, row 4: the sum is odd, so it is light.
        const bool dark = ((x * 16 / width) + (y * 9 / height)) % 2 == 0;
        r = dark ? 96 : 124;
        g = dark ? 120 : 150;
        b = dark ? 70 : 88;
        r -= 30 * (height - y) / height;
      }
      // A few blocks, their tops lit and their sides shaded.
      for (int k = 0; k < 5; ++k) {
        // At width 180 the blocks start at 20, 50, 80, 110 and 140 and are 18 wide, so they don't
        // overlap. Odd ones sit an eighth of the height lower.
        const int bx = width * (2 + 3 * k) / 18, by = height / 2 + (k % 2) * height / 8;
        const int bw = width / 10, bh = height / 6;
        if (x >= bx && x < bx + bw && y >= by && y < by + bh) {
          const int shade = y < by + bh / 4 ? 60 : 0;
          r = 150 + shade - 15 * k;
          g = 110 + shade;
          b = 80 + 20 * k;
        }
      }
      // The formulas above stay within 0 to 255; the clamp keeps a changed one from wrapping round
      // in the cast.
      px[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
      px[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
      px[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
      px[3] = 255;
    }
  }
  return p;
}

Bytes save_pixels(const Pixels& pixels, std::string_view suffix) { return write(image_of(pixels).get(), suffix); }

// The pixels are stored unturned and only the tag asks for a turn, so a reader that ignores it
// shows them as given.
Bytes jpeg_with_orientation(const Pixels& pixels, int orientation) {
  ImagePtr image = image_of(pixels);
  // The saver writes this field into the Exif block it makes.
  vips_image_set_int(image.get(), VIPS_META_ORIENTATION, orientation);
  return write(image.get(), ".jpg[Q=95]");
}

Bytes png16_solid(int width, int height, Rgb colour) {
  ImagePtr image = image_of(solid_pixels(width, height, colour));
  VipsImage* wide = nullptr;
  if (vips_colourspace(image.get(), &wide, VIPS_INTERPRETATION_RGB16, nullptr) != 0) fail("to 16 bits");
  ImagePtr owned(wide);
  // The PNG saver takes its depth from the sample format, so 8-bit samples here would give an
  // 8-bit file.
  if (owned->BandFmt != VIPS_FORMAT_USHORT) throw std::runtime_error("not 16 bits");
  return write(owned.get(), ".png");
}

Bytes grey_png(int width, int height, std::uint8_t grey) {
  Pixels p{width, height, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, grey)};
  return save_pixels(p, ".png");
}

Bytes two_frame_gif(int width, int height, Rgb first, Rgb second) {
  Pixels both = solid_pixels(width, height, first);
  const Pixels other = solid_pixels(width, height, second);
  // Frames are one tall image, stacked downwards, and the page height set below tells the saver
  // where to cut: height 10 gives 20 rows and two frames.
  both.height = height * 2;
  both.data.insert(both.data.end(), other.data.begin(), other.data.end());
  ImagePtr image = image_of(both);
  vips_image_set_int(image.get(), VIPS_META_PAGE_HEIGHT, height);
  return write(image.get(), ".gif");
}

Bytes bmp_solid(int width, int height, int bits, Rgb colour) {
  const int bytes_per_pixel = bits / 8;
  // BMP rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes, so the row is
  // 12. At 32 bits there is no padding.
  const std::uint32_t row = static_cast<std::uint32_t>((width * bytes_per_pixel + 3) / 4 * 4);
  // The file header and the info header come before the pixels, which therefore start at byte 54.
  const std::uint32_t pixels_at = 14 + 40;
  Bytes out = {'B', 'M'};
  put_u32(out, pixels_at + row * static_cast<std::uint32_t>(height));
  put_u32(out, 0);
  put_u32(out, pixels_at);
  put_u32(out, 40);  // BITMAPINFOHEADER
  put_u32(out, static_cast<std::uint32_t>(width));
  put_u32(out, static_cast<std::uint32_t>(height));  // bottom-up
  put_u16(out, 1);
  put_u16(out, static_cast<std::uint32_t>(bits));
  put_u32(out, 0);  // BI_RGB
  put_u32(out, row * static_cast<std::uint32_t>(height));
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  for (int y = 0; y < height; ++y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x) {
      // BMP stores blue first; a 32-bit pixel has a fourth byte, left 0.
      out.insert(out.end(), {colour[2], colour[1], colour[0]});
      if (bytes_per_pixel == 4) out.push_back(0);
      written += static_cast<std::uint32_t>(bytes_per_pixel);
    }
    for (; written < row; ++written) out.push_back(0);
  }
  return out;
}

Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  // The size is only written down, never allocated: the file is 65 bytes whatever it claims.
  put_be32(ihdr, width);
  put_be32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", Bytes{0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  png_chunk(out, "IEND", {});
  return out;
}

std::array<int, 4> DecodedAvif::at(int x, int y) const {
  std::array<int, 4> sample{0, 0, 0, 255};
  // Counts one byte a sample, so it holds only when `eight_bit` is true; x and y must lie inside
  // the picture. Bands the picture lacks keep their defaults, so three bands read as opaque.
  const std::size_t base = (static_cast<std::size_t>(y) * width + x) * bands;
  for (int b = 0; b < std::min(bands, 4); ++b) sample[b] = data[base + b];
  return sample;
}

DecodedAvif decode_avif(const Bytes& avif) {
  require_vips();
  VipsImage* loaded = nullptr;
  if (vips_heifload_buffer(const_cast<std::uint8_t*>(avif.data()), avif.size(), &loaded, nullptr) != 0) {
    fail("heifload");
  }
  ImagePtr image(loaded);
  DecodedAvif out;
  out.width = image->Xsize;
  out.height = image->Ysize;
  out.bands = image->Bands;
  out.eight_bit = image->BandFmt == VIPS_FORMAT_UCHAR;
  std::size_t size = 0;
  // vips loads lazily and decodes the pixels here, so `avif` must still be alive and damaged pixel
  // data can fail at this step.
  void* pixels = vips_image_write_to_memory(image.get(), &size);
  if (!pixels) fail("decode");
  out.data.assign(static_cast<std::uint8_t*>(pixels), static_cast<std::uint8_t*>(pixels) + size);
  g_free(pixels);
  return out;
}

std::string major_brand(const Bytes& file) {
  // The box starts with a 4-byte size, then its type at 4 and the brand at 8, so 12 bytes are
  // needed.
  if (file.size() < 12 || std::memcmp(file.data() + 4, "ftyp", 4) != 0) return "";
  return std::string(reinterpret_cast<const char*>(file.data()) + 8, 4);
}

bool contains_text(const Bytes& bytes, std::string_view text) {
  // An empty `text` is found in any non-empty bytes, but not in empty ones.
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

}  // namespace tessaloom::testing
