// Start-up's part of the levels database: open it in the data folder and
// manage `Levels`, with or without a connection.
#pragma once

namespace tessaloom {
class AppHandle;
}

namespace tessaloom::levels {

// Opens the database in the application's data folder and manages `Levels`
// exactly once: with the connection, or with none after logging
// "levels database unavailable: {e}" when the folder or the file can't be
// opened. Never fails.
void manage_levels(AppHandle& app);

}  // namespace tessaloom::levels
