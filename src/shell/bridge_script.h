// The page side of the shell (bridge.js), built into the executable.
#pragma once

#include <string_view>

namespace tessaloom {
extern const std::string_view kBridgeScript;
}
