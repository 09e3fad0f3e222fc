// Encoding at falling qualities until the result is small enough to keep.
#pragma once

#include <functional>

#include "common/result.h"
#include "lib/app_handle.h"

namespace tessaloom::screenshot {

// Encodes the one picture at `quality` (0 to 100) into fresh bytes.
using EncodeAt = std::function<Result<Bytes>(int quality)>;

// Tries kQualities in order and answers the first result of at most
// kLargestAvif bytes. An encoder failure is answered at once: a lower quality
// would fail the same way. When every result is too big the answer is kTooBig.
Result<Bytes> encode_within_limit(const EncodeAt& encode_at);

}  // namespace tessaloom::screenshot
