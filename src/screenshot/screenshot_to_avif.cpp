/*
 * Decodes the bytes once, then encodes that one picture at falling qualities until a result fits.
 * The decoder's text goes only to the log, while an encoder's error reaches the caller unchanged.
 */
#include "screenshot/screenshot_to_avif.h"

#include <fmt/format.h>

#include "logs/log.h"
#include "screenshot/avif_encode.h"
#include "screenshot/decode_picture.h"
#include "screenshot/limits.h"
#include "screenshot/quality_ladder.h"

namespace tessaloom::screenshot {

Result<Bytes> screenshot_to_avif(std::span<const std::uint8_t> bytes) {
  auto picture = decode_picture(bytes);
  if (!picture) {
    logs::warn(kScreenshotTarget, fmt::format("couldn't read a screenshot: {}", picture.error().text));
    return error(std::string(kUnreadable));
  }
  // The lambda borrows `picture`; the ladder calls it only before returning.
  return encode_within_limit([&](int quality) { return encode_avif(*picture, quality); });
}

}  // namespace tessaloom::screenshot
