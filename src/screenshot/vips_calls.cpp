#include "screenshot/vips_calls.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <mutex>

namespace tessaloom::screenshot {
namespace {

// The library's name as Debian 12 ships it: its ABI number, which the
// headers built against must match.
constexpr const char* kLibrary = "libvips.so.42";

VipsCalls calls;

std::string load() {
  // Kept open for the process: the library has threads and types of its own.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) return fmt::format("the picture library couldn't be loaded: {}", dlerror());
#define TESSALOOM_VIPS_LOOKUP(name)                                                   \
  calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, "vips_" #name)); \
  if (!calls.name) return fmt::format("the picture library has no vips_{}", #name);
  TESSALOOM_VIPS_CALLS(TESSALOOM_VIPS_LOOKUP)
#undef TESSALOOM_VIPS_LOOKUP
  return {};
}

}  // namespace

const std::string& load_vips_calls() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] { failure = load(); });
  return failure;
}

const VipsCalls& vips_calls() { return calls; }

}  // namespace tessaloom::screenshot
