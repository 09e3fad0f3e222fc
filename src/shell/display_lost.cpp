#include "shell/display_lost.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "lib/sudden_end.h"
#include "logs/log.h"
#include "shell/gtk_shell_class.h"

// Last: Xlib defines macros (Status, None, Bool) that other headers use as names.
#include <gdk/gdkx.h>

namespace tessaloom::shell {
namespace {

std::mutex end_mutex;
std::function<void()> app_end;

// Called inside an Xlib call that found the connection gone, with the
// display's state in pieces: nothing here may reach the display, and the
// process must not go back into Xlib, which would end it on return.
int on_display_lost(Display*) {
  // Another thread that finds the connection gone waits for the first to
  // end the process.
  static std::atomic<bool> ending = false;
  if (ending.exchange(true)) {
    for (;;) ::pause();
  }
  std::function<void()> end;
  {
    std::lock_guard lock(end_mutex);
    end = app_end;
  }
  const bool ended = end_within(
      [end = std::move(end)] {
        logs::info(kShellTarget, "the display went away: the app ends as when its window closes");
        if (end) end();
        std::fflush(nullptr);
      },
      kSuddenEndPatience);
  if (!ended) {
    // The log may be what holds the end up: this line gets a moment at most.
    end_within([] { logs::warn(kShellTarget, "the app's end didn't finish in time after the display went away"); },
               std::chrono::seconds(1));
  }
  std::_Exit(0);
}

}  // namespace

void watch_for_a_lost_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(&on_display_lost);
}

void set_end_for_a_lost_display(std::function<void()> end) {
  std::lock_guard lock(end_mutex);
  app_end = std::move(end);
}

}  // namespace tessaloom::shell
