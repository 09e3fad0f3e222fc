/*
 * Keeps the map from window label to level id and tells the windows about it. The map functions go
 * through with_editor_map, so each holds the lock for one step and falls back to an empty or false
 * answer once the map is poisoned. Announcing takes that lock again to read the list, so it has to
 * come after a change and not from inside a callback: the mutex is not recursive. Closing and home
 * notices work from the app's list of windows, not from the map.
 */
#include "level_editor/windows.h"

#include <fmt/format.h>

#include <algorithm>

#include "logs/log.h"

namespace tessaloom {
namespace {
constexpr std::string_view kTarget = "tessaloom_lib::level_editor";

bool is_hex_lower(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
}  // namespace

bool is_editor_label(std::string_view label) {
  // The bare prefix passes, as no number is asked for; rfind from position 0 can match only at the
  // start, so it is a prefix test that doesn't scan the label.
  return label.size() > kEditorLabelPrefix.size() - 1 && label.rfind(kEditorLabelPrefix, 0) == 0;
}

bool is_level_id(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? id[i] != '-' : !is_hex_lower(id[i])) return false;
  }
  return true;
}

std::vector<std::string> list_editor_levels(EditorWindows& windows) {
  auto ids = with_editor_map(windows, std::vector<std::string>(), [](const EditorMap& map) {
    std::vector<std::string> held;
    held.reserve(map.size());
    for (const auto& [label, id] : map) held.push_back(id);
    return held;
  });
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool register_editor_window(EditorWindows& windows, const std::string& label, const std::string& id) {
  return with_editor_map(windows, false, [&](EditorMap& map) {
    // try_emplace leaves an existing entry alone, so the old id is still there to compare. True
    // means new or changed, which tells the caller to announce.
    auto [it, inserted] = map.try_emplace(label, id);
    if (inserted) return true;
    if (it->second == id) return false;
    it->second = id;
    return true;
  });
}

std::optional<std::string> editor_window_for_level(EditorWindows& windows, const std::string& label,
                                                   const std::string& id) {
  // Looking and recording share one lock, so two callers asking for the same level can't both find
  // it free. A label that held another level moves to this one. A poisoned map also answers none,
  // but records nothing.
  return with_editor_map(windows, std::optional<std::string>(), [&](EditorMap& map) -> std::optional<std::string> {
    for (const auto& [holder, held] : map) {
      if (held == id) return holder;
    }
    map[label] = id;
    return std::nullopt;
  });
}

bool level_in_editor(EditorWindows& windows, std::string_view id) {
  return with_editor_map(windows, false, [&](const EditorMap& map) {
    return std::any_of(map.begin(), map.end(), [&](const auto& entry) { return entry.second == id; });
  });
}

bool forget_editor_window(EditorWindows& windows, std::string_view label) {
  return with_editor_map(windows, false, [&](EditorMap& map) { return map.erase(std::string(label)) > 0; });
}

void announce_level_editors(AppHandle& app) {
  auto windows = app.states().get<EditorWindows>();
  Json ids = Json::array();
  if (windows) {
    for (auto& id : list_editor_levels(*windows)) ids.push_back(id);
  }
  if (auto sent = app.emit_all("level-editors-changed", ids); !sent) {
    logs::error(kTarget, fmt::format("couldn't announce the levels open in editors: {}", sent.error().text));
  }
}

void announce_home_activated(AppHandle& app) {
  for (const auto& label : app.window_labels()) {
    if (!is_editor_label(label)) continue;
    if (auto sent = app.emit_to(label, "home-activated", nullptr); !sent) {
      logs::warn(kTarget, fmt::format("couldn't tell {} home was activated: {}", label, sent.error().text));
    }
  }
}

void close_level_editors(AppHandle& app) {
  for (const auto& label : app.window_labels()) {
    if (!is_editor_label(label)) continue;
    // A failure is logged and the loop goes on, so one window can't keep the others from being
    // asked.
    if (auto asked = app.request_close(label); !asked) {
      logs::error(kTarget, fmt::format("couldn't close {}: {}", label, asked.error().text));
    }
  }
}

bool window_exists(AppHandle& app, std::string_view label) {
  const auto labels = app.window_labels();
  return std::find(labels.begin(), labels.end(), label) != labels.end();
}

void track_editor_window(AppHandle& app, std::string_view label, std::string_view id) {
  if (!is_editor_label(label) || !is_level_id(id)) return;
  auto windows = app.states().get<EditorWindows>();
  if (!windows) return;
  // A save that arrives after its window has gone would leave an entry that
  // no destroy will ever remove, keeping the level marked open.
  if (!window_exists(app, label)) return;
  // Announcing only on a change keeps repeated saves of one level from sending the same list
  // again.
  if (register_editor_window(*windows, std::string(label), std::string(id))) announce_level_editors(app);
}

}  // namespace tessaloom
