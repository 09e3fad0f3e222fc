// Setup runs once, on the main thread, when the event loop is ready and
// before any command or window event. It never fails: each step that goes
// wrong logs why and setup goes on with the next. Only a thread that can't
// be started ends the process, as a start-up failure.
#include <cstdio>
#include <cstdlib>

#include "game/mod.h"
#include "levels/manage_levels.h"
#include "lib/config.h"
#include "lib/run.h"
#include "lib/screen_text.h"
#include "logs/log.h"
#include "logs/logging.h"
#include "session_store/store_selection.h"
#include "system/system_report.h"

namespace tessaloom {
namespace {

void stop_on(const Status& started) {
  if (started) return;
  std::fprintf(stderr, "%s\n", started.error().text.c_str());
  std::_Exit(kStartupFailure);
}

}  // namespace

Status setup(AppHandle& app) {
  logs::log_plugin(app);
  logs::log_start_line(kProductName, kVersion);
  stop_on(sysinfo::start_system_report(main_screen_text(app), app.web_runtime_version()));
  // Connects on the store's own thread; the token commands wait for it there.
  stop_on(session_store::select_credential_store());
  levels::manage_levels(app);
  stop_on(start_game_watcher(app));
  return {};
}

}  // namespace tessaloom
