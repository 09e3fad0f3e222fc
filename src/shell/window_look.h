// A new window's size, minimum size, place and background, set before it
// shows so it never appears elsewhere first.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "lib/app_handle.h"

namespace tessaloom::shell {

void apply_window_look(GtkWindow* window, WebKitWebView* view, const WindowSpec& spec);

}  // namespace tessaloom::shell
