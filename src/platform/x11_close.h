// The close button's message, sent by hand: WM_DELETE_WINDOW to the X
// windows of given processes. A Windows program under Steam's compatibility
// layer has no SIGTERM handler, but the layer turns this message into the
// program's own close, which lets it save first.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/processes.h"

namespace tessaloom::platform {

// At most this many windows are looked at, top-level ones and their children.
inline constexpr std::size_t kMaxWindowsWalked = 8192;

// Sends WM_DELETE_WINDOW (a WM_PROTOCOLS client message) to every window on
// X display `display` whose _NET_WM_PID is one of `pids` and which takes that
// message. Looks at the roots' children and theirs (a window manager's frame
// holds the client window one level down). Answers how many windows got it:
// 0 when the display can't be opened or no such window exists. Errors of
// windows that vanish meanwhile only pass those windows over.
std::size_t send_delete_window(const std::string& display, std::span<const ProcessId> pids);

}  // namespace tessaloom::platform
