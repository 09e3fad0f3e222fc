// Start-up's and the end's part of the levels database: open it in the data
// folder and manage `Levels`, with or without a connection; close it once the
// event loop has ended.
#pragma once

namespace tessaloom {
class AppHandle;
}

namespace tessaloom::levels {

struct Levels;

// Opens the database in the application's data folder and manages `Levels`
// exactly once: with the connection, or with none after logging
// "levels database unavailable: {e}" when the folder or the file can't be
// opened. Never fails.
void manage_levels(AppHandle& app);

// Closes the connection once the operation under way, if any, has finished;
// every later operation answers "the levels database couldn't be opened".
// The last connection's close checkpoints the write-ahead log into
// `levels.db` and removes its -wal and -shm files, so the file alone holds
// every level once the app has ended.
void close_levels(Levels& levels);

}  // namespace tessaloom::levels
