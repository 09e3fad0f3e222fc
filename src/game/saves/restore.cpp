#include "game/saves/restore.h"

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "game/saves/back_up.h"
#include "game/saves/backup_list.h"
#include "game/saves/names.h"
#include "logs/log.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

bool exists(platform::Files& files, const fs::path& path) { return files.kind(path).ok(); }

// Builds the verified copy of the backup in `restore`; the caller removes it
// on failure. Nothing of the save is touched here.
Status build_copy(platform::Files& files, const BackupFolder& backup, const fs::path& restore,
                  const SaveFileList& list) {
  if (auto made = files.create_folders(restore); !made) return made;
  for (const auto& file : list) {
    if (auto folders = make_folders_below(files, restore, file.relative.parent_path()); !folders) return folders;
    const fs::path target = restore / file.relative;
    if (auto failed = copy_file(files, backup.path / file.relative, target)) {
      if (failed->step == CopyStep::open_source) {
        return error(fmt::format("can't read the copy's {}: {}", file.text, failed->text));
      }
      return error(fmt::format("can't write {}: {}", path_text(target), failed->text));
    }
  }
  if (!backup.info) {
    logs::warn(kSavesTarget, fmt::format("restoring {}, which has no record to check it against",
                                         path_text(backup.path.filename())));
    return {};
  }
  auto digest = save_digest(files, restore, list);
  if (!digest) return digest.error();
  if (*digest != backup.info->digest) return error("the copy isn't as it was taken");
  return {};
}

std::optional<fs::path> safety_folder(const BackupOutcome& outcome) {
  if (const auto* created = std::get_if<Created>(&outcome)) return created->folder;
  if (const auto* already = std::get_if<AlreadyBackedUp>(&outcome)) return already->folder;
  return std::nullopt;
}

// Removes the save's empty subfolders, deepest first; the save itself stays.
// A walk of its own, without recursion, so a deep tree can't exhaust the stack.
void remove_empty_folders(platform::Files& files, const fs::path& save) {
  std::vector<fs::path> found;  // every parent before its subfolders
  std::vector<fs::path> pending{save};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    auto entries = files.list(folder);
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (entry.kind != platform::EntryKind::folder) continue;
      found.push_back(folder / entry.name);
      pending.push_back(found.back());
    }
  }
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    auto left = files.list(*it);
    if (left && left->empty()) (void)files.remove(*it);
  }
}

}  // namespace

Status overwrite_save(platform::Files& files, const fs::path& save, const fs::path& source, const SaveFileList& list) {
  auto current = list_save_files(files, save);
  if (!current) return current.error();
  std::set<std::string> wanted;
  for (const auto& file : list) wanted.insert(file.relative.native());
  for (const auto& file : *current) {
    if (wanted.contains(file.relative.native())) continue;
    if (auto removed = files.remove(save / file.relative); !removed) {
      return error(fmt::format("can't remove the save's {}: {}", file.text, removed.error().text));
    }
  }
  for (const auto& file : list) {
    if (auto folders = make_folders_below(files, save, file.relative.parent_path()); !folders) return folders;
    if (auto failed = copy_file(files, source / file.relative, save / file.relative)) {
      return error(fmt::format("can't write the save's {}: {}", file.text, failed->text));
    }
  }
  remove_empty_folders(files, save);
  return {};
}

Status restore_in_place(platform::Files& files, const fs::path& save, const fs::path& copy, const SaveFileList& list,
                        const std::optional<fs::path>& safety) {
  auto current = list_save_files(files, save);
  if (!current) return current.error();
  std::set<std::string> incoming;
  for (const auto& file : list) incoming.insert(file.relative.native());
  for (const auto& file : *current) {
    const fs::path path = save / file.relative;
    // Opened for writing without truncating or creating: only tested.
    Status changeable;
    if (incoming.contains(file.relative.native())) {
      if (auto opened = files.open(path, platform::OpenMode::change); !opened) changeable = opened.error();
    } else {
      changeable = files.can_delete(path);
    }
    if (!changeable) {
      return error(fmt::format("the save's {} can't be changed (in use, or read-only): {}", file.text,
                               changeable.error().text));
    }
  }
  Status overwritten = overwrite_save(files, save, copy, list);
  if (overwritten) return {};
  if (!safety) return error(std::string(kPartlyRestored));
  auto safety_list = list_save_files(files, *safety);
  if (!safety_list) return error(std::string(kPartlyRestored));
  if (!overwrite_save(files, save, *safety, without_record(std::move(*safety_list)))) {
    return error(std::string(kPartlyRestored));
  }
  return overwritten;
}

void remove_discarded_save(platform::Files& files, const fs::path& save) {
  auto target = save_target(files, save);
  if (!target) return;
  if (const auto discarded = sibling_path(*target, kDiscardedSuffix)) (void)files.remove_all(*discarded);
}

Status restore_save(platform::Files& files, const fs::path& save_folder, const fs::path& backups,
                    std::string_view name, bool clean, std::chrono::system_clock::time_point now,
                    const GameProbe& game_running) {
  auto backup = find_backup_folder(files, backups, name);
  if (!backup) return error(std::string(kBackupNotFound));

  auto listed = list_save_files(files, backup->path);
  if (!listed) return listed.error();
  const SaveFileList list = without_record(std::move(*listed));

  // A linked save is restored where its link points, and the link stays.
  auto target = save_target(files, save_folder);
  if (!target) return target.error();
  const fs::path& save = *target;
  const auto restore = sibling_path(save, kRestoreSuffix);
  const auto replaced = sibling_path(save, kReplacedSuffix);
  const auto discarded = sibling_path(save, kDiscardedSuffix);
  if (!restore || !replaced || !discarded) return error("the save folder has no name");
  // Nothing is made where a link's missing target should be. A save that an
  // earlier restore left aside there is the one exception: the safety
  // backup puts it back first, when it is what the newest backup holds.
  if (!exists(files, *replaced)) {
    if (auto present = linked_save_present(files, save_folder, save); !present) return present;
  }

  // Whatever an earlier restore left here must go, or its files would join
  // the restored save unchecked.
  if (auto removed = files.remove_all(*restore); !removed) {
    return error(fmt::format("can't remove {}: {}", path_text(*restore), removed.error().text));
  }
  // The save an earlier restore replaced, when the application ended before
  // removing it.
  (void)files.remove_all(*discarded);
  const auto give_up = [&](const Error& failure) {
    (void)files.remove_all(*restore);
    return Status(failure);
  };
  if (auto built = build_copy(files, *backup, *restore, list); !built) return give_up(built.error());

  auto safety = back_up_save(files, save, backups, clean, now);
  if (!safety) return give_up(safety.error());
  const auto safety_path = safety_folder(*safety);
  // Whatever of that name the backup didn't put back is in no backup: it
  // stays, and the missing target is refused as ever.
  if (auto present = linked_save_present(files, save_folder, save); !present) return give_up(present.error());

  (void)files.remove_all(*replaced);
  switch (game_running()) {
    case platform::GameRunning::yes:
      return give_up(error(std::string(kGameIsRunning)));
    case platform::GameRunning::unknown:
      return give_up(error(std::string(platform::kProcessesUnlisted)));
    case platform::GameRunning::no:
      break;
  }
  // The copy is on the disk before the save is moved out of its way.
  if (auto flushed = files.flush_file_system(*restore); !flushed) return give_up(flushed.error());

  bool moved_aside = false;
  if (exists(files, save)) {
    if (!files.rename(save, *replaced)) {
      Status in_place = restore_in_place(files, save, *restore, list, safety_path);
      (void)files.remove_all(*restore);
      return in_place;
    }
    moved_aside = true;
  }
  if (auto moved_in = files.rename(*restore, save); !moved_in) {
    Status answer = error(fmt::format("can't put the copy in place: {}", moved_in.error().text));
    if (moved_aside && !files.rename(*replaced, save)) answer = error(std::string(kPartlyRestored));
    (void)files.remove_all(*restore);
    return answer;
  }
  (void)files.flush_folder(save.parent_path());
  // The replaced save is removed once the restore has answered. Renamed
  // first, so a ".vqz-replaced" folder is only ever a save caught between
  // the two renames, which the next backup may put back. Where it can't be
  // renamed (a removal of an earlier one still under way), it goes now.
  if (moved_aside && !files.rename(*replaced, *discarded)) (void)files.remove_all(*replaced);
  return {};
}

}  // namespace tessaloom::game::saves
