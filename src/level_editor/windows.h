// Which level each editor window holds, and the announcements that keep the
// main window informed about it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/app_handle.h"

namespace tessaloom {

// Editor windows are labelled "level-editor-" followed by a counter.
inline constexpr std::string_view kEditorLabelPrefix = "level-editor-";

struct EditorWindows {
  std::mutex mutex;
  std::unordered_map<std::string, std::string> levels;  // window label -> level id
  // Set when a thread failed while holding the lock: the map then reads as
  // empty and is not written again.
  bool poisoned = false;
};

using EditorMap = std::unordered_map<std::string, std::string>;

// Runs `use` on the map under its lock and answers what it answers. A
// poisoned map answers `fallback` untouched; a `use` that throws may have
// left the map half-changed, so it poisons the map and answers `fallback`.
template <class R, class Use>
R with_editor_map(EditorWindows& windows, R fallback, Use&& use) {
  std::lock_guard lock(windows.mutex);
  if (windows.poisoned) return fallback;
  try {
    return use(windows.levels);
  } catch (...) {
    windows.poisoned = true;
    return fallback;
  }
}

bool is_editor_label(std::string_view label);
// 36 characters, hyphens at 8, 13, 18 and 23, lowercase hexadecimal elsewhere.
bool is_level_id(std::string_view id);

std::vector<std::string> list_editor_levels(EditorWindows& windows);
bool register_editor_window(EditorWindows& windows, const std::string& label, const std::string& id);
std::optional<std::string> editor_window_for_level(EditorWindows& windows, const std::string& label,
                                                   const std::string& id);
bool level_in_editor(EditorWindows& windows, std::string_view id);
bool forget_editor_window(EditorWindows& windows, std::string_view label);

// Whether a window with that label is open now.
bool window_exists(AppHandle& app, std::string_view label);

void announce_level_editors(AppHandle& app);
void announce_home_activated(AppHandle& app);
void close_level_editors(AppHandle& app);
// Called before a save: records that an editor window holds the level, when
// that window still exists.
void track_editor_window(AppHandle& app, std::string_view label, std::string_view id);

}  // namespace tessaloom
