// `screenshot_make` (a captured PNG in, an AVIF out, both raw bytes) and
// `screenshot_pick` (a picture file chosen in a dialog, its AVIF sent on the
// call's channel).
#pragma once

#include "screenshot/screenshot_to_avif.h"

namespace tessaloom {
class CommandTable;
}

namespace tessaloom::screenshot {

// Both are tasks: the encoding runs inside the body, on the blocking pool.
void add_screenshot_commands(CommandTable& table, ToAvif to_avif = screenshot_to_avif);

}  // namespace tessaloom::screenshot
