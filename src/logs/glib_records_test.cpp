/*
 * Sends records through GLib's own g_log and compares what the installed writer passes on with the
 * expected lines, then checks the level mapping directly.
 */
#include "logs/glib_records.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "testing/recorded_log.h"

namespace tessaloom::logs {
namespace {

using testing::LogLine;

TEST(GlibRecords, WarningsAndWorseReachTheLogWithTheDomainAsTargetAndTheRestStaysOut) {
  route_glib_records();
  route_glib_records();  // a second call is no second writer (GLib would abort)
  testing::RecordedLog log;
  // No error-level record is sent here, because GLib aborts the process after one; the mapping
  // test covers that level.
  g_log("Gtk", G_LOG_LEVEL_WARNING, "no theme %s", "Adwaita-x");
  g_log("WebKit", G_LOG_LEVEL_CRITICAL, "view gone");
  g_log("libsecret", G_LOG_LEVEL_MESSAGE, "collection locked");
  g_log("VIPS", G_LOG_LEVEL_INFO, "loading \"/usr/lib/x86_64-linux-gnu/vips-modules-8.14/vips-magick.so\"");
  g_info("reducev: 13 point mask");
  g_log("Gtk", G_LOG_LEVEL_DEBUG, "details nobody needs");
  // Without a domain GLib adds no GLIB_DOMAIN field, so the default target shows.
  g_log(nullptr, G_LOG_LEVEL_WARNING, "no domain");
  // Three of the seven records arrive, in the order they were logged and with the format arguments
  // filled in.
  EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Level::warn, "Gtk", "no theme Adwaita-x"},
                                               {Level::error, "WebKit", "view gone"},
                                               {Level::warn, "glib", "no domain"}}));
}

TEST(GlibRecords, MapTheLevelsAndDropThoseBelowWarning) {
  // GLib sets the fatal flag on error records; it must not disturb the mapping.
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL), Level::error);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_CRITICAL), Level::error);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_WARNING), Level::warn);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_MESSAGE), std::nullopt);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_INFO), std::nullopt);
  EXPECT_EQ(glib_record_level(G_LOG_LEVEL_DEBUG), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::logs
