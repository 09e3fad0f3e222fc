// Any picture in one of the five readable formats to an AVIF that a level
// keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "common/result.h"
#include "lib/app_handle.h"

namespace tessaloom::screenshot {

// Blocking, for as long as the encoding takes: call it on the blocking pool.
// A picture that can't be read is logged at warn with the decoder's text and
// answers kUnreadable; otherwise the answer is the ladder's.
Result<Bytes> screenshot_to_avif(std::span<const std::uint8_t> bytes);

// What turns a picture into its AVIF; the commands take one, so their tests
// can put an encoder failure in.
using ToAvif = std::function<Result<Bytes>(std::span<const std::uint8_t>)>;

}  // namespace tessaloom::screenshot
