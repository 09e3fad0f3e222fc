// Setup runs once, on the main thread, when the event loop is ready and
// before any command or window event. It never fails: each step that goes
// wrong logs why and setup goes on with the next.
#include <fmt/format.h>

#include <cmath>

#include "lib/config.h"
#include "lib/run.h"
#include "lib/screen_text.h"
#include "logs/log.h"

namespace tessaloom {

Status setup(AppHandle& app) {
  constexpr std::string_view target = "tessaloom_lib";
  logs::info(target, fmt::format("{} {} started", kProductName, kVersion));
  const std::optional<std::string> screen = main_screen_text(app);
  (void)screen;
  return {};
}

}  // namespace tessaloom
