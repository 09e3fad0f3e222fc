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

// At most this many windows are walked, and taken from a window manager's
// list: the newest, as the game's window usually is.
inline constexpr std::size_t kMaxWindowsWalked = 8192;

// Sends WM_DELETE_WINDOW (a WM_PROTOCOLS client message) to every top-level
// window on X display `display` whose _NET_WM_PID is one of `pids`, whose
// WM_CLIENT_MACHINE, if it has one, names this host, and which takes that
// message. Top-level windows are found in every way window managers mark
// them, at whatever depth their frames put them: the roots'
// _NET_CLIENT_LIST, the windows carrying WM_STATE, and (as without a window
// manager) the roots' children and theirs; a window found twice gets it
// once. Answers how many windows got it: 0 when the display can't be opened
// or no such window exists. Errors of windows that vanish meanwhile only
// pass those windows over.
std::size_t send_delete_window(const std::string& display, std::span<const ProcessId> pids);

}  // namespace tessaloom::platform
