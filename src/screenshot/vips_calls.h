// The picture library's entry points that the screenshot code calls, looked
// up when the first picture is made. Linking the library would map it, and
// the dozens of format and science libraries it links, into the process
// from its start: megabytes the program holds for as long as it runs, where
// only pictures need them.
#pragma once

#include <vips/vips.h>

#include <string>

namespace tessaloom::screenshot {

#define TESSALOOM_VIPS_CALLS(X) \
  X(init)                       \
  X(cache_set_max)              \
  X(error_buffer_copy)          \
  X(error_clear)                \
  X(format_sizeof_unsafe)       \
  X(image_get_typeof)           \
  X(image_get_int)              \
  X(image_new_from_memory)      \
  X(image_copy_memory)          \
  X(image_write_to_memory)      \
  X(pngload_buffer)             \
  X(jpegload_buffer)            \
  X(gifload_buffer)             \
  X(webpload_buffer)            \
  X(magickload_buffer)          \
  X(resize)                     \
  X(icc_transform)              \
  X(colourspace)                \
  X(cast_uchar)                 \
  X(addalpha)                   \
  X(autorot)                    \
  X(heifsave_buffer)

struct VipsCalls {
#define TESSALOOM_VIPS_MEMBER(name) decltype(&::vips_##name) name = nullptr;
  TESSALOOM_VIPS_CALLS(TESSALOOM_VIPS_MEMBER)
#undef TESSALOOM_VIPS_MEMBER
};

// Loads the library and looks up every call, once for the process; answers
// what failed, or an empty text.
const std::string& load_vips_calls();

// The calls, once `load_vips_calls` has answered no failure.
const VipsCalls& vips_calls();

}  // namespace tessaloom::screenshot
