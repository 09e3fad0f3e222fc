/*
 * Decides which shell commands a page may call, by looking the full command name up in a table.
 * build_permission_table fills that table from default_set and a few extra window commands, giving
 * each key a grant with window-label patterns. permission_allows lets exempt commands through,
 * then reads the denied grants, then the allowed ones, and refuses whatever no allowed grant
 * covers.
 */
#include "lib/permissions.h"

#include <array>

namespace tessaloom {
namespace {

// Wildcard match where "*" is any run of characters, iteratively so a long
// label can't make it recurse.
bool wildcard(std::string_view pattern, std::string_view text) {
  // `star` is the place of the latest "*" in the pattern, and `mark` is where the text after that
  // star's run is currently tried.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and matching resumes just after it.
      // For "a*b" and "aXXb", `mark` goes from 1 to 2 to 3, where "b" fits, so the star stands for
      // "XX".
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end match nothing and were skipped; any other remainder means the text ran
  // out early, as "main" does against "mai".
  return p == pattern.size();
}

// The shell's default set for every window of the program, by service.
struct ServiceCommands {
  std::string_view service;
  std::vector<std::string_view> commands;
};

// The names go into the table's keys letter for letter: service "window" and command "title"
// become "plugin:window|title". A command left out here is refused unless build_permission_table
// adds it itself.
const std::vector<ServiceCommands>& default_set() {
  static const std::vector<ServiceCommands> set = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "shell_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
        "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
        "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
        "text"}},
      {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
        "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
        "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size", "primary_monitor",
        "scale_factor", "scene_identifier", "theme", "title"}},
  };
  return set;
}

// The grant keeps its defaults, so it serves local pages only and, with no web view patterns, is
// decided by the window label alone.
Grant grant_for(std::vector<std::string> patterns) {
  Grant g;
  for (auto& p : patterns) g.windows.push_back(LabelPattern{std::move(p)});
  return g;
}

}  // namespace

bool LabelPattern::matches(std::string_view label) const { return wildcard(text, label); }

PermissionTable build_permission_table() {
  PermissionTable table;
  auto all_windows = [] { return grant_for({"level-editor-*", "main"}); };
  for (const auto& service : default_set()) {
    for (auto command : service.commands) {
      // Assignment replaces the key's whole list, so a command holds one grant naming both
      // patterns, not one grant per window.
      table.allowed["plugin:" + std::string(service.service) + "|" + std::string(command)] = {all_windows()};
    }
  }
  table.allowed["plugin:window|set_theme"] = {all_windows()};
  // Only an editor page closes its own window; the main window closes
  // through its window events.
  table.allowed["plugin:window|close"] = {grant_for({"level-editor-*"})};
  table.allowed["plugin:window|destroy"] = {grant_for({"level-editor-*"})};
  return table;
}

bool permission_allows(const PermissionTable& table, std::string_view command, std::string_view window_label,
                       std::string_view webview_label, bool local_origin) {
  if (command == kChannelDataCommand) return true;
  // Searching back from position 0 tests the prefix only. The program's own commands leave here
  // whatever their label or origin.
  if (command.rfind("plugin:", 0) != 0) return true;
  // The origin must agree first; after that a single matching pattern, for the web view or the
  // window, is enough.
  auto applies = [&](const Grant& g) {
    if (g.local_origin != local_origin) return false;
    for (const auto& p : g.webviews)
      if (p.matches(webview_label)) return true;
    for (const auto& p : g.windows)
      if (p.matches(window_label)) return true;
    return false;
  };
  // A denial found here outweighs an allowed grant for the same command. The maps' std::less<>
  // lets find take the string_view without making a string.
  if (auto it = table.denied.find(command); it != table.denied.end()) {
    for (const auto& g : it->second)
      if (g.local_origin == local_origin) return false;
  }
  auto it = table.allowed.find(command);
  // A command without an entry, such as "plugin:window|set_title", is refused for every window.
  if (it == table.allowed.end()) return false;
  for (const auto& g : it->second)
    if (applies(g)) return true;
  return false;
}

std::string acl_refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

}  // namespace tessaloom
