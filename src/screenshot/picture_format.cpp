/*
 * Tells a picture's format from its leading bytes alone; input that matches no signature, or is
 * too short for one, gives nullopt.
 */
#include "screenshot/picture_format.h"

#include <string_view>

namespace tessaloom::screenshot {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view signature) {
  // Keeps the loop inside the span, and turns empty input away.
  if (bytes.size() < at + signature.size()) return false;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    // Without the cast, a signed char such as '\x89' would be negative and never equal the byte.
    if (bytes[at + i] != static_cast<std::uint8_t>(signature[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<PictureFormat> picture_format(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) return PictureFormat::png;
  if (starts_with(bytes, 0, "\xff\xd8\xff"sv)) return PictureFormat::jpeg;
  if (starts_with(bytes, 0, "GIF87a"sv) || starts_with(bytes, 0, "GIF89a"sv)) return PictureFormat::gif;
  // Other formats share the RIFF container, so the name at byte 8, after the four size bytes,
  // decides.
  if (starts_with(bytes, 0, "RIFF"sv) && starts_with(bytes, 8, "WEBP"sv)) return PictureFormat::webp;
  if (starts_with(bytes, 0, "BM"sv)) return PictureFormat::bmp;
  return std::nullopt;
}

}  // namespace tessaloom::screenshot
