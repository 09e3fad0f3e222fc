// The shell on Linux: GTK 3 windows, each holding one WebKitGTK web view,
// all on one web context that serves the app's own origin.
#pragma once

#include <memory>

#include "lib/run.h"

namespace tessaloom {

struct ShellOptions {
  // Lets WebKitWebDriver drive the app: the web context allows automation and
  // every view is built as controlled by it. Read from `--automation` in the
  // test build only.
  bool automation = false;
};

ShellOptions parse_shell_options(int argc, char** argv);

// The shell as `run` builds it; it is also the AppHandle of every handler.
std::unique_ptr<ShellBuilder> make_gtk_shell(ShellOptions options);

// "major.minor.micro" of the WebKitGTK runtime in use.
std::string webkit_version_text();

}  // namespace tessaloom
