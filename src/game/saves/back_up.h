// Taking a backup of the save: copied into a work folder, verified against
// the save's digest, flushed, and only then given its name; or nothing, when
// the newest backup already holds this save.
#pragma once

#include <chrono>
#include <filesystem>
#include <variant>

#include "common/result.h"
#include "platform/files.h"

namespace tessaloom::game::saves {

struct Created {
  std::filesystem::path folder;
};
struct AlreadyBackedUp {
  std::filesystem::path folder;
};
struct NoSave {};
using BackupOutcome = std::variant<Created, AlreadyBackedUp, NoSave>;

// Beyond the newest this many, only the oldest and the newest clean backup stay.
inline constexpr std::size_t kKeptBackups = 20;

// `clean`: the game's package held none of this application's levels.
// Removes a save that a restore replaced and left behind (".vqz-discarded"),
// and puts a save that a restore left aside (".vqz-replaced") back first when
// it matches the newest backup; for a linked save, beside the link's target.
// A linked save whose target isn't there is a failure, never `NoSave`.
Result<BackupOutcome> back_up_save(platform::Files& files, const std::filesystem::path& save,
                                   const std::filesystem::path& backups, bool clean,
                                   std::chrono::system_clock::time_point now);

// After a new backup: removes left-over work files and folders, then every
// backup but the newest 20 and the oldest and newest clean ones. Only the
// names `back_up_save` makes are touched; failures are ignored.
void prune_backups(platform::Files& files, const std::filesystem::path& backups);

}  // namespace tessaloom::game::saves
