// The picture library as the screenshot code uses it: started once for the
// process, images owned by a smart pointer, failures turned into text.
#pragma once

#include <vips/vips.h>

#include <memory>
#include <string>

#include "common/result.h"
#include "screenshot/vips_calls.h"

namespace tessaloom::screenshot {

struct ImageUnref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, ImageUnref>;

// Loads and starts the library the first time (with its operation cache off: every
// picture is seen once, and a cache would keep decoded pixels alive).
Status start_vips();

// The library's error text since the last call, cleared, on one line; or
// `fallback` when it has none.
std::string vips_failure(std::string_view fallback);

}  // namespace tessaloom::screenshot
