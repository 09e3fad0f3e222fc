// Putting a backup back: the backup is copied beside the save and verified,
// the save is backed up, and the copy is swapped in by renaming folders, so
// the save is at every moment the old one or the restored one. Where the
// save can't be renamed, its files are overwritten one by one instead, and
// put back from the safety backup when that fails midway.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "game/saves/save_files.h"
#include "platform/files.h"
#include "platform/game_process.h"

namespace tessaloom::game::saves {

inline constexpr std::string_view kBackupNotFound = "backup_not_found";
inline constexpr std::string_view kPartlyRestored = "save_partly_restored";
inline constexpr std::string_view kGameIsRunning = "the game is running";

// Asked again just before the save is moved: Linux lets a folder be renamed
// under a running game, which would then write into the wrong one.
using GameProbe = std::function<platform::GameRunning()>;

// `clean` and `now` go to the safety backup. A save folder that is a link
// is restored into the link's target, the link left as it is; one whose
// target isn't there is refused with nothing changed. On success the
// replaced save is left under ".vqz-discarded" for `remove_discarded_save`.
Status restore_save(platform::Files& files, const std::filesystem::path& save, const std::filesystem::path& backups,
                    std::string_view name, bool clean, std::chrono::system_clock::time_point now,
                    const GameProbe& game_running);

// Removes the replaced save that a restore set aside under ".vqz-discarded"
// beside the save's folder (beside its link's target for a linked save);
// failures are ignored. Called once the restore has answered: removing a
// save's files takes longer than the rest of the restore.
void remove_discarded_save(platform::Files& files, const std::filesystem::path& save);

// The save's files overwritten from `copy` (whose files are `list`), with a
// check first that every file of the save can be changed, and the safety
// backup (none without one) written back when the overwrite fails midway.
Status restore_in_place(platform::Files& files, const std::filesystem::path& save, const std::filesystem::path& copy,
                        const SaveFileList& list, const std::optional<std::filesystem::path>& safety);

// Makes the save hold exactly `list` from `source`: other files removed,
// listed ones copied over, empty subfolders removed.
Status overwrite_save(platform::Files& files, const std::filesystem::path& save, const std::filesystem::path& source,
                      const SaveFileList& list);

}  // namespace tessaloom::game::saves
