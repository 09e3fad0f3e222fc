/*
 * Turns encoded images held in memory into GTK's default window icon list, all or nothing. The
 * images are decoded in order up to the first failure. GTK gets the list only when there was at
 * least one image and each one decoded; otherwise the caller gets a warning and the earlier
 * default stays in place.
 */
#include "shell/app_icon.h"

#include <fmt/format.h>
#include <gtk/gtk.h>

namespace tessaloom::shell {
namespace {

// A decoded image, or the decoder's reason.
struct Decoded {
  GdkPixbuf* pixbuf = nullptr;
  std::string failure;
};

Decoded decode(std::string_view image) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* failure = nullptr;
  const auto* bytes = reinterpret_cast<const guchar*>(image.data());
  Decoded decoded;
  if (gdk_pixbuf_loader_write(loader, bytes, image.size(), &failure) && gdk_pixbuf_loader_close(loader, &failure)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
      // The loader owns the pixbuf it hands out, so this extra reference keeps it alive past the
      // unref of the loader below; the caller has to release it.
      decoded.pixbuf = GDK_PIXBUF(g_object_ref(pixbuf));
    } else {
      decoded.failure = "the image holds no picture";
    }
  } else {
    // A loader that failed while writing still wants closing; its second
    // complaint adds nothing to the first.
    gdk_pixbuf_loader_close(loader, nullptr);
    decoded.failure = failure ? failure->message : "the image could not be decoded";
  }
  if (failure) g_error_free(failure);
  g_object_unref(loader);
  return decoded;
}

}  // namespace

std::vector<std::string_view> app_icon_images() {
  return {embedded::icon_32_png, embedded::icon_128_png, embedded::icon_256_png};
}

std::optional<std::string> set_default_window_icon(const std::vector<std::string_view>& images) {
  GList* icons = nullptr;
  std::optional<std::string> warning;
  for (std::size_t i = 0; i < images.size() && !warning; ++i) {
    Decoded decoded = decode(images[i]);
    if (decoded.pixbuf) {
      icons = g_list_append(icons, decoded.pixbuf);
    } else {
      warning = fmt::format("failed to load the default window icon from the application icon resource: {}",
                            decoded.failure);
    }
  }
  if (!warning && !icons) {
    warning = "failed to load the default window icon from the application icon resource: there is no image";
  }
  if (!warning) gtk_window_set_default_icon_list(icons);
  // GTK holds references of its own by now. This drops the one decode() gave for each pixbuf,
  // including those decoded before a later image failed.
  g_list_free_full(icons, g_object_unref);
  return warning;
}

}  // namespace tessaloom::shell
