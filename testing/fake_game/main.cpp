// A stand-in for the game's process, installed by tests under the name
// gloamreach.exe. Usage: gloamreach.exe <mode> [milliseconds]
//   polite    closes on SIGTERM
//   orphan    as polite, but outlives its parent (started by a fake Steam,
//             as Proton starts the game: the test ends it by its pid)
//   stubborn  ignores SIGTERM (only SIGKILL ends it)
//   slow MS   on SIGTERM, closes MS milliseconds later
//   exit      ends at once
//   window    shows an X window on $DISPLAY that takes WM_DELETE_WINDOW and
//             ends with 0 when it gets it; SIGTERM kills it (no handler, as
//             under the compatibility layer)
// It writes "ready\n" to its standard output once its signal handling is in
// place, dies with its parent (but in orphan mode), and never outlives 60
// seconds, so a failed test leaves nothing behind. A start that fails says
// why in a line on its standard error, and ends with its own code: 2 for an
// unknown mode, 3 when "ready" can't be written, 4 when the display can't
// be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

volatile sig_atomic_t asked_to_close = 0;

// Says why the start failed, for the test's failure text; answers the code.
int fail(int code, const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return code;
}

int say_ready() {
  if (::write(STDOUT_FILENO, "ready\n", 6) == 6) return 0;
  return fail(3, std::string("couldn't say it was ready: ") + std::strerror(errno));
}

void note_close(int) { asked_to_close = 1; }

// The window a Windows program's window is on X: WM_DELETE_WINDOW in its
// WM_PROTOCOLS and its process in _NET_WM_PID, which the compatibility layer
// sets and Xlib doesn't.
int run_window(std::chrono::steady_clock::time_point give_up) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    return fail(4, name ? "couldn't open the display \"" + std::string(name) + "\""
                        : std::string("couldn't open the display: DISPLAY is unset"));
  }
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  const long pid = ::getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XStoreName(display, window, "gloamreach");
  XMapWindow(display, window);
  // Ready only once the server has the window and its properties.
  XSync(display, False);
  if (const int failed = say_ready()) return failed;
  while (std::chrono::steady_clock::now() < give_up) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window) {
        XCloseDisplay(display);
        return 0;
      }
    }
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    ::poll(&wait, 1, 50);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono_literals;
  const char* mode = argc > 1 ? argv[1] : "polite";
  if (std::strcmp(mode, "exit") == 0) return 0;

  const bool orphan = std::strcmp(mode, "orphan") == 0;
  if (!orphan) ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  if (std::strcmp(mode, "window") == 0) return run_window(give_up);
  long linger_ms = 0;
  if (std::strcmp(mode, "stubborn") == 0) {
    ::signal(SIGTERM, SIG_IGN);
  } else if (std::strcmp(mode, "slow") == 0) {
    linger_ms = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    struct sigaction action {};
    action.sa_handler = note_close;
    ::sigaction(SIGTERM, &action, nullptr);
  } else if (std::strcmp(mode, "polite") != 0 && !orphan) {
    return fail(2, std::string("no such mode: ") + mode);
  }
  if (const int failed = say_ready()) return failed;

  while (std::chrono::steady_clock::now() < give_up) {
    if (asked_to_close) {
      std::this_thread::sleep_for(std::chrono::milliseconds(linger_ms));
      return 0;
    }
    std::this_thread::sleep_for(5ms);
  }
  return 0;
}
