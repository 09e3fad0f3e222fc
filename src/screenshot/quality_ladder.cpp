/*
 * Runs the encoder once per quality, holding one result at a time, and leaves the loop at the
 * first fit or failure.
 */
#include "screenshot/quality_ladder.h"

#include "screenshot/limits.h"

namespace tessaloom::screenshot {

Result<Bytes> encode_within_limit(const EncodeAt& encode_at) {
  for (const int quality : kQualities) {
    auto encoded = encode_at(quality);
    if (!encoded) return encoded.error();
    if (encoded->size() <= kLargestAvif) return encoded;
  }
  return error(std::string(kTooBig));
}

}  // namespace tessaloom::screenshot
