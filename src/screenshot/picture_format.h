// Which of the five readable formats a picture is, by its first bytes alone.
// The decoding library could guess too, but it would also take TIFF, SVG
// and PDF, which no screenshot should be read as.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tessaloom::screenshot {

enum class PictureFormat { png, jpeg, gif, webp, bmp };

// None for any other signature, or too few bytes to tell.
std::optional<PictureFormat> picture_format(std::span<const std::uint8_t> bytes);

}  // namespace tessaloom::screenshot
