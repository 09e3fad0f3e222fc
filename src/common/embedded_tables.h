// Data tables compiled into the program (see CMakeLists.txt's table block):
// each is the exact text of its file under src/, so no run reads it from disk.
#pragma once

#include <string_view>

namespace tessaloom::embedded {

extern const std::string_view sun_json;       // src/game/sun/sun.json
extern const std::string_view rocks_json;     // src/game/objects/rocks.json
extern const std::string_view crystals_json;  // src/game/objects/crystals.json
extern const std::string_view bushes_json;    // src/game/objects/bushes.json
extern const std::string_view skips_json;     // src/game/objects/skips.json
extern const std::string_view islands_json;   // src/game/beach/islands.json

}  // namespace tessaloom::embedded
