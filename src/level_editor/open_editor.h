// Opening an editor window: for a new level, for a stored one, or bringing
// forward the window that already holds the level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "level_editor/window_size.h"
#include "level_editor/windows.h"
#include "levels/database.h"
#include "lib/app_handle.h"

namespace tessaloom {

using Rgb = std::array<std::uint8_t, 3>;

struct EditorOpening {
  std::optional<std::string> level_id;  // none for a new level
  std::string new_level_name;           // the title of a new level's window
  std::optional<Rgb> background;        // of the window and its view until the page paints
  std::optional<std::string> theme;     // exactly "dark" or "light"; anything else is the system's
};

// The window an editor opens in: its label, the page route, the title, the
// size from the monitors and the place centred on the same work area.
WindowSpec editor_window_spec(const std::string& label, const std::string& route, const std::string& title,
                              const EditorMonitors& monitors, const std::optional<Rgb>& background,
                              const std::optional<std::string>& theme);

// Takes a label, reads a stored level on the calling thread, then decides and
// builds on the main thread in one step. Answers the lookup's or the build's
// failure, or the focus failure of a window brought forward. For task bodies
// only: it waits for the main thread.
Status open_level_editor(AppHandle& app, EditorWindows& windows, levels::Levels& levels,
                         const EditorOpening& opening);

}  // namespace tessaloom
