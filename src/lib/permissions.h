// Which windows may call which of the shell's own service commands
// ("plugin:" + service + "|" + command). The program's own commands are
// never checked here.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom {

// A window-label pattern: "*" stands for any run of characters, everything
// else for itself; the whole label must match, case-sensitively.
struct LabelPattern {
  std::string text;
  bool matches(std::string_view label) const;
};

struct Grant {
  bool local_origin = true;
  std::vector<LabelPattern> windows;
  std::vector<LabelPattern> webviews;
};

struct PermissionTable {
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  bool check_own_commands = false;
};

PermissionTable build_permission_table();

// The data command of per-call channels, exempt from the table: the path
// below /__ipc/ from which a page fetches a channel's parked bytes.
inline constexpr std::string_view kChannelDataCommand = "__channel_data";

// Whether a page in window `window_label` (web view `webview_label`) may call
// `command`. Commands without the "plugin:" prefix always pass.
bool permission_allows(const PermissionTable& table, std::string_view command, std::string_view window_label,
                       std::string_view webview_label, bool local_origin);

// "Command {full} not allowed by ACL".
std::string acl_refusal(std::string_view command);

}  // namespace tessaloom
