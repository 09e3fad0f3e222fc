// A lost X display ends the app as closing its window does. When the X
// server goes away (a logout that ends the session before any signal comes,
// a server that crashed), Xlib calls one process-wide handler and ends the
// process once it returns; GDK's own ends it at once with _exit(1), which
// leaves the newest levels in levels.db-wal. The app's handler runs the
// app's end first, bounded, touching nothing of the display.
#pragma once

#include <functional>

namespace tessaloom::shell {

// Takes Xlib's handler over once GDK has opened an X display (GDK sets its
// own as it opens one). Nothing on another back end: GDK's Wayland back end
// ends the process on a lost compositor with no hook to run anything first.
void watch_for_a_lost_display();

// What the handler runs before the process goes: the app's end. Until it is
// given, a lost display ends the process with nothing run.
void set_end_for_a_lost_display(std::function<void()> end);

}  // namespace tessaloom::shell
