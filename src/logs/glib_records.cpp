/*
 * Feeds GLib's structured log records into logs::write. Once route_glib_records has installed
 * write_record, GLib calls it for each record: the level is mapped first, and a record that passes
 * has its domain and message picked out of the key/value fields.
 */
#include "logs/glib_records.h"

#include <glib.h>

#include <cstring>
#include <mutex>
#include <string>

namespace tessaloom::logs {
namespace {

// A record's text field; GLib gives a length of -1 for NUL-terminated text.
std::string_view field_text(const GLogField& field) {
  if (!field.value) return {};
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(field.length));
}

GLogWriterOutput write_record(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  const auto mapped = glib_record_level(level);
  // A dropped record counts as handled too.
  if (!mapped) return G_LOG_WRITER_HANDLED;
  // Stands when the domain field is absent or empty.
  std::string_view domain = "glib";
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) {
      if (auto text = field_text(fields[i]); !text.empty()) domain = text;
    } else if (std::strcmp(fields[i].key, "MESSAGE") == 0) {
      message = field_text(fields[i]);
    }
  }
  write(*mapped, domain, message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::optional<Level> glib_record_level(int glib_level) {
  // GLib may set flag bits such as fatal beside the level; masking them leaves the level bits
  // alone to be tested, worst first.
  const int level = glib_level & G_LOG_LEVEL_MASK;
  if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) return Level::error;
  if (level & G_LOG_LEVEL_WARNING) return Level::warn;
  return std::nullopt;
}

void route_glib_records() {
  // GLib takes one writer per process and aborts on a second.
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(write_record, nullptr, nullptr); });
}

}  // namespace tessaloom::logs
