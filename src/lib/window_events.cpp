// Window events tie the editor windows to the main window: closing the main
// window asks every editor to close, its focus tells the editors, and a
// destroyed window is forgotten.
#include "level_editor/windows.h"
#include "lib/run.h"

namespace tessaloom {

void handle_window_event(AppHandle& app, std::string_view label, WindowEvent event) {
  switch (event) {
    case WindowEvent::close_requested:
      if (label == "main") close_level_editors(app);
      break;
    case WindowEvent::focused:
      if (label == "main") announce_home_activated(app);
      break;
    case WindowEvent::destroyed:
      if (auto windows = app.states().get<EditorWindows>(); windows && forget_editor_window(*windows, label)) {
        announce_level_editors(app);
      }
      break;
  }
}

}  // namespace tessaloom
