/*
 * Ties the database connection's lifetime to the application's: start-up puts a connection, or
 * none, into one shared `Levels`, and the end empties it under the same mutex.
 */
#include "levels/manage_levels.h"

#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "levels/database.h"
#include "lib/app_handle.h"
#include "logs/log.h"

namespace tessaloom::levels {

void manage_levels(AppHandle& app) {
  auto levels = std::make_shared<Levels>();
  auto folder = app.data_dir();
  // A missing folder's error takes the place of the connection's, so one log line covers both.
  auto connection = folder ? open_levels_db(*folder) : Result<sqlite::Connection>(folder.error());
  if (connection) {
    levels->connection.emplace(std::move(*connection));
  } else {
    logs::error("tessaloom_lib", fmt::format("levels database unavailable: {}", connection.error().text));
  }
  app.states().manage(std::move(levels));
}

void close_levels(Levels& levels) {
  std::lock_guard lock(levels.mutex);
  levels.connection.reset();
}

}  // namespace tessaloom::levels
