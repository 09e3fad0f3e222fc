// A picture file's bytes to the small upright 8-bit RGBA picture that is
// encoded: decoded once, fitted, colour-managed, held in memory.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"

namespace tessaloom::screenshot {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // rows top to bottom, R G B A per pixel
};

// Fails with the decoder's text: an unknown signature, a picture over
// kDecodeBudget, or pixels that don't decode (a truncated file fails rather
// than coming out half grey).
Result<RgbaPicture> decode_picture(std::span<const std::uint8_t> bytes);

}  // namespace tessaloom::screenshot
