#include "shell/window_look.h"

#include <fmt/format.h>

namespace tessaloom::shell {
namespace {

// The view covers the window once it is laid out, but the window shows its
// own background first (and around the view while it resizes), so both get
// the colour.
void paint_background(GtkWindow* window, WebKitWebView* view, const std::array<std::uint8_t, 3>& rgb) {
  const GdkRGBA color{rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &color);
  const std::string css = fmt::format("window {{ background-color: rgb({}, {}, {}); }}", rgb[0], rgb[1], rgb[2]);
  GtkCssProvider* provider = gtk_css_provider_new();
  if (gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  g_object_unref(provider);
}

}  // namespace

void apply_window_look(GtkWindow* window, WebKitWebView* view, const WindowSpec& spec) {
  gtk_window_set_title(window, spec.title.c_str());
  gtk_window_set_default_size(window, spec.width, spec.height);
  if (spec.min_width > 0 || spec.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.position) {
    // A window manager may still place it elsewhere; under Wayland the
    // compositor always does.
    gtk_window_move(window, (*spec.position)[0], (*spec.position)[1]);
  } else if (spec.centered) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (spec.background) paint_background(window, view, *spec.background);
}

}  // namespace tessaloom::shell
