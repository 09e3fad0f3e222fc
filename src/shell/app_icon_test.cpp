/*
 * Checks the default icon list by reading it back from GTK, once with the embedded images and once
 * with input that has to be refused. That list is shared by the whole process, so the second test
 * sets the good icons first and then checks after each refused case that three are still there.
 * Both tests need a display, since gtk_init_check has to succeed.
 */
#include "shell/app_icon.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace tessaloom::shell {
namespace {

constexpr std::string_view kWarning = "failed to load the default window icon from the application icon resource: ";

// The sizes of GTK's default icon list, in its order.
std::vector<std::pair<int, int>> default_icon_sizes() {
  std::vector<std::pair<int, int>> sizes;
  GList* icons = gtk_window_get_default_icon_list();
  for (GList* i = icons; i; i = i->next) {
    auto* pixbuf = GDK_PIXBUF(i->data);
    sizes.emplace_back(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf));
  }
  // The list is the caller's to free, but the pixbufs in it still belong to GTK, so they are not
  // unreffed.
  g_list_free(icons);
  return sizes;
}

TEST(AppIcon, TheEmbeddedImagesBecomeEveryWindowsIconAtTheirSizes) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  EXPECT_EQ(set_default_window_icon(app_icon_images()), std::nullopt);
  EXPECT_EQ(default_icon_sizes(), (std::vector<std::pair<int, int>>{{32, 32}, {128, 128}, {256, 256}}));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(window);
  GList* own = gtk_window_get_icon_list(GTK_WINDOW(window));
  EXPECT_EQ(own, nullptr) << "a window of its own icon would not follow the default";
  g_list_free(own);
  gtk_widget_destroy(window);
}

TEST(AppIcon, ImagesThatCantBeDecodedLeaveTheIconAsItWasAndSayWhy) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  ASSERT_EQ(set_default_window_icon(app_icon_images()), std::nullopt);
  const std::string_view good = embedded::icon_32_png;
  // Cut inside its header; and with its width changed, which its checksum tells.
  const std::string truncated(good.substr(0, 20));
  std::string damaged(good);
  // PNG keeps the width in bytes 16 to 19, high byte first. A width of 32 is 00 00 00 20 in hex;
  // flipping byte 18 with 0x55 makes it 0x5520, or 21792, while the stored checksum still matches
  // 32.
  damaged[18] = static_cast<char>(damaged[18] ^ 0x55);
  const struct {
    const char* name;
    std::vector<std::string_view> images;
  } cases[] = {
      {"a truncated image", {good, truncated}},
      {"a damaged image", {damaged}},
      {"text that is no image", {"not a picture at all"}},
      {"no image", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto warning = set_default_window_icon(c.images);
    ASSERT_TRUE(warning.has_value());
    EXPECT_TRUE(warning->starts_with(kWarning)) << *warning;
    EXPECT_GT(warning->size(), kWarning.size()) << "the reason is missing";
    EXPECT_EQ(default_icon_sizes().size(), 3u);
  }
}

}  // namespace
}  // namespace tessaloom::shell
