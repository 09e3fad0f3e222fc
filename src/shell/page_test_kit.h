// What the shell tests that serve a page of their own share: the page as the
// app's index.html, a data folder of the test's own, a bound past which the
// loop ends in a failure rather than hangs, and a look-up of a window.
#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/assets.h"
#include "testing/brotli.h"

namespace tessaloom::testing {

class OnePage {
 public:
  // `folder` names the data folder, made afresh for this process.
  OnePage(std::string_view folder, std::string_view html)
      : data_(std::filesystem::temp_directory_path() / (std::string(folder) + "-" + std::to_string(getpid()))),
        page_(brotli_compress(html)),
        records_{{"/index.html", page_}} {
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    assets_.assets = records_;
    assets_.page_hashes["/index.html"] = {};
  }
  OnePage(const OnePage&) = delete;
  OnePage& operator=(const OnePage&) = delete;

  const AssetTable& assets() const { return assets_; }

  // Removes the data folder and ends the process: the shell's windows and
  // web processes are not made to be built twice in one.
  [[noreturn]] void end_test() const {
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }

 private:
  std::filesystem::path data_;
  std::vector<std::uint8_t> page_;
  std::vector<EmbeddedAsset> records_;
  AssetTable assets_;
};

// Ends the loop `seconds` from now, failing the test with `overdue`.
inline void fail_after(guint seconds, const char* overdue) {
  g_timeout_add_seconds(
      seconds,
      [](gpointer message) -> gboolean {
        ADD_FAILURE() << static_cast<const char*>(message);
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      const_cast<char*>(overdue));
}

// The top-level window titled `title`, or null.
inline GtkWindow* window_titled(std::string_view title) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    const char* t = gtk_window_get_title(GTK_WINDOW(w->data));
    if (t && title == t) found = GTK_WINDOW(w->data);
  }
  g_list_free(windows);
  return found;
}

}  // namespace tessaloom::testing
