#include "logs/glib_records.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "testing/recorded_log.h"

namespace tessaloom::logs {
namespace {

using testing::LogLine;

TEST(GlibRecords, ReachTheLogAtTheirLevelsWithTheDomainAsTarget) {
  route_glib_records();
  route_glib_records();  // a second call is no second writer (GLib would abort)
  testing::RecordedLog log;
  g_log("Gtk", G_LOG_LEVEL_WARNING, "no theme %s", "Adwaita-x");
  g_log("WebKit", G_LOG_LEVEL_CRITICAL, "view gone");
  g_log("libsecret", G_LOG_LEVEL_MESSAGE, "collection locked");
  g_log("GLib-GIO", G_LOG_LEVEL_INFO, "a note");
  g_log("Gtk", G_LOG_LEVEL_DEBUG, "details nobody needs");
  g_log(nullptr, G_LOG_LEVEL_WARNING, "no domain");
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::warn, "Gtk", "no theme Adwaita-x"},
                                               {Level::error, "WebKit", "view gone"},
                                               {Level::info, "libsecret", "collection locked"},
                                               {Level::info, "GLib-GIO", "a note"},
                                               {Level::warn, "glib", "no domain"}}));
}

TEST(GlibRecords, MapTheLevelsAndDropDebug) {
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL), Level::error);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_CRITICAL), Level::error);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_WARNING), Level::warn);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_MESSAGE), Level::info);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_INFO), Level::info);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_DEBUG), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::logs
