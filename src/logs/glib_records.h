// The platform's own records: GLib, GTK, WebKit and libsecret log through
// GLib, whose default writer prints to standard error, where nobody sees it.
// Routed here, they become lines of the application's log like any other.
#pragma once

#include <optional>
#include <string_view>

#include "logs/log.h"

namespace tessaloom::logs {

// The log level of a GLib record: warning is warn, critical and error are
// error. Below warning a library only tells how it goes about its work (the
// picture library names each module it loads and each resize it plans):
// message, info and debug records are dropped (none).
std::optional<Level> glib_record_level(int glib_level);

// Installs GLib's writer that hands each record to logs::write with its log
// domain as the target ("glib" when it has none), so the lines pass the same
// redaction. Once per process; later calls do nothing. Records that come
// before a log output is installed are dropped, as every other line is.
void route_glib_records();

}  // namespace tessaloom::logs
