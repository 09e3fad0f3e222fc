// Levels for tests and benchmarks: a small valid one, and the largest one the
// rules allow (99 x 99 cells, 37 slabs, objects of every layer, the largest
// screenshot), both passing validation as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "levels/content.h"

namespace tessaloom::testing {

// 3 x 2 cells of cobblestone with a wall, a warrior and a door.
levels::LevelContent small_level();

// Every limit at once. Without the screenshot when `with_screenshot` is false.
levels::LevelContent maximum_level(bool with_screenshot = true);

// A screenshot data URL whose payload decodes to `bytes` bytes (at least 12)
// beginning with an ISO-BMFF "ftyp" box of the given brand.
std::string avif_data_url(std::size_t bytes, std::string_view brand = "avif");

// Standard Base64 with padding.
std::string base64_encode(std::string_view bytes);

}  // namespace tessaloom::testing
