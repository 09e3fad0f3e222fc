// One AVIF encoding of an RGBA picture at one quality.
#pragma once

#include "common/result.h"
#include "lib/app_handle.h"
#include "screenshot/decode_picture.h"

namespace tessaloom::screenshot {

// AV1 through libheif's aom encoder at speed 6, 8 bits, colour and alpha at
// `quality`, without metadata. Fails with the encoder's text.
Result<Bytes> encode_avif(const RgbaPicture& picture, int quality);

}  // namespace tessaloom::screenshot
