/*
 * Checks the built table in three ways: its size, the answers it gives for commands by label and
 * origin, and the label patterns on their own. The table is the real one from
 * build_permission_table, so a change to the granted commands shows up here.
 */
#include "lib/permissions.h"

#include <gtest/gtest.h>

namespace tessaloom {
namespace {

TEST(Permissions, TableHoldsTheDefaultSetAndTheEditorsCloseRights) {
  const auto table = build_permission_table();
  // The default set gives 92 keys, and set_theme, close and destroy add three. Granting or
  // dropping a command changes this number.
  EXPECT_EQ(table.allowed.size(), 95u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_FALSE(table.check_own_commands);
}

TEST(Permissions, WindowsMayCallWhatTheirLabelsAreGranted) {
  const auto table = build_permission_table();
  struct Case {
    const char* command;
    const char* label;
    bool local;
    bool allowed;
  };
  // "level-editor-" passes because the star may stand for nothing, while "level-editor" lacks the
  // dash. Commands such as set_size fail for want of an entry. The last four rows pass without a
  // lookup, even for unknown labels or a page that isn't local.
  const Case cases[] = {
      {"plugin:window|close", "main", true, false},
      {"plugin:window|close", "level-editor-3", true, true},
      {"plugin:window|destroy", "level-editor-12", true, true},
      {"plugin:window|set_theme", "main", true, true},
      {"plugin:window|set_theme", "level-editor-1", true, true},
      {"plugin:event|listen", "level-editor-", true, true},
      {"plugin:event|listen", "level-editor", true, false},
      {"plugin:event|listen", "Level-editor-1", true, false},
      {"plugin:event|listen", "main2", true, false},
      {"plugin:event|listen", "main", false, false},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|minimize", "level-editor-1", true, false},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:dialog|open", "main", true, false},
      {"plugin:opener|open_url", "main", true, false},
      {"plugin:log|log", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"game_status", "anything", true, true},
      {"level_save", "main2", false, true},
      {kChannelDataCommand.data(), "main2", true, true},
      {kChannelDataCommand.data(), "main", false, true},
  };
  for (const auto& c : cases) {
    // The one label serves as both window and web view label.
    EXPECT_EQ(permission_allows(table, c.command, c.label, c.label, c.local), c.allowed)
        << c.command << " from " << c.label;
  }
}

TEST(Permissions, PatternsMatchWholeLabels) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  // In the last row the second star takes over from the first and stretches over "bxc" to reach
  // the "y". "aXXbc" fails because "c" is left after the "b", and no later "b" follows.
  const Case cases[] = {
      {"main", "main", true},       {"main", "main ", false},     {"main", "mai", false},
      {"a*b", "ab", true},          {"a*b", "aXXb", true},        {"a*b", "aXXbc", false},
      {"*", "", true},              {"level-editor-*", "level-editor-", true},
      {"*x*y", "axbxcy", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LabelPattern{c.pattern}.matches(c.label), c.matches) << c.pattern << " / " << c.label;
  }
  EXPECT_EQ(acl_refusal("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
}

}  // namespace
}  // namespace tessaloom
