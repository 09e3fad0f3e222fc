// Running Steam with an address, for when the desktop has no working handler
// for steam:// addresses: `steam` from PATH, the address its only argument.
#pragma once

#include <optional>
#include <string_view>

#include "common/result.h"

namespace tessaloom::platform {

// Starts `steam` (the first executable of that name in `search_path`, a
// colon-separated list) in a session of its own and returns without waiting
// for it: when it has to start Steam it runs as long as Steam does. It runs
// as a grandchild whose parent exits at once, so no zombie is left behind;
// a failed exec still comes back as the failure.
Status start_steam(std::string_view url, std::string_view search_path);
// The same with this process's PATH.
Status start_steam(std::string_view url);

}  // namespace tessaloom::platform
