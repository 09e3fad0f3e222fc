#include "game/saves/back_up.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "common/file_timestamp.h"
#include "game/saves/backup_list.h"
#include "game/saves/names.h"
#include "game/saves/record.h"
#include "game/saves/save_files.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;
namespace {

bool exists(platform::Files& files, const fs::path& path) { return files.kind(path).ok(); }

// A restore that stopped between moving the save aside and moving the copy
// in leaves the save in ".vqz-replaced"; it goes back when it is what the
// newest backup holds. Every failure here is passed over.
void put_back_replaced(platform::Files& files, const fs::path& save, const fs::path& backups) {
  const auto replaced = sibling_path(save, kReplacedSuffix);
  if (!replaced || exists(files, save)) return;
  auto kind = files.kind(*replaced);
  if (!kind || *kind != platform::EntryKind::folder) return;
  const auto made = made_backup_folders(files, backups);
  if (made.empty() || !made.back().info) return;
  auto list = list_save_files(files, *replaced);
  if (!list) return;
  auto digest = save_digest(files, *replaced, *list);
  if (!digest || *digest != made.back().info->digest) return;
  (void)files.rename(*replaced, save);
}

std::vector<std::string> entry_names(platform::Files& files, const fs::path& folder) {
  std::vector<std::string> names;
  if (auto entries = files.list(folder)) {
    for (const auto& entry : *entries) names.push_back(path_text(entry.name));
  }
  return names;
}

// Fills the new work folder, checks it and gives it its name; anything that
// fails leaves the work folder for the caller to remove.
Status build_backup(platform::Files& files, const fs::path& save, const fs::path& work, const fs::path& final_path,
                    const SaveFileList& list, const Info& info) {
  for (const auto& file : list) {
    if (auto folders = make_folders_below(files, work, file.relative.parent_path()); !folders) return folders;
    if (auto failed = copy_file(files, save / file.relative, work / file.relative)) {
      return error(fmt::format("can't copy the save's {}: {}", file.text, failed->text));
    }
  }
  if (auto written = write_new_record(files, work / kRecordName, info); !written) return written;
  auto copied = save_digest(files, work, list);
  if (!copied) return copied.error();
  if (*copied != info.digest) return error("the save changed while it was being copied");
  // The copy is on the disk before it carries a backup's name.
  if (auto flushed = files.flush_file_system(work); !flushed) return flushed;
  return files.rename(work, final_path);
}

// A backup is removed under its work name: removal is file by file, and a
// crash midway must leave a leftover that the next pruning removes, never a
// half backup that still lists under its name.
void discard_backup(platform::Files& files, const fs::path& backup) {
  const fs::path work = backup.parent_path() / (backup.filename().native() + std::string(kWorkSuffix));
  (void)files.remove_all(files.rename(backup, work) ? work : backup);
}

}  // namespace

Result<BackupOutcome> back_up_save(platform::Files& files, const fs::path& save_folder, const fs::path& backups,
                                   bool clean, std::chrono::system_clock::time_point now) {
  // A linked save's swap folders lie beside the link's target.
  auto target = save_target(files, save_folder);
  if (!target) return target.error();
  const fs::path& save = *target;
  // What a restore replaced, when the application ended before removing it.
  if (const auto discarded = sibling_path(save, kDiscardedSuffix)) (void)files.remove_all(*discarded);
  put_back_replaced(files, save, backups);
  if (!exists(files, save)) {
    if (auto present = linked_save_present(files, save_folder, save); !present) return present.error();
    return BackupOutcome{NoSave{}};
  }

  auto list = list_save_files(files, save);
  if (!list) return list.error();
  auto digest = save_digest(files, save, *list);
  if (!digest) return digest.error();

  const auto made = made_backup_folders(files, backups);
  if (!made.empty() && made.back().info && made.back().info->digest == *digest) {
    const BackupFolder& newest = made.back();
    if (clean && !newest.info->clean) {
      Info marked = *newest.info;
      marked.clean = true;
      (void)replace_record(files, newest.path, marked);
    }
    return BackupOutcome{AlreadyBackedUp{newest.path}};
  }

  if (auto created = files.create_folders(backups); !created) {
    return error(fmt::format("can't create {}: {}", path_text(backups), created.error().text));
  }
  const std::string stamp = file_timestamp(now);
  const std::string name = next_backup_name(stamp, entry_names(files, backups));
  const fs::path work = backups / fmt::format("{}{}", name, kWorkSuffix);
  const fs::path final_path = backups / name;
  const Info info{stamp, list->size(), *digest, clean};
  // Made new: a folder already of that name was not made by this backup and
  // is neither reused nor removed.
  if (auto made = files.create_folder(work); !made) return made.error();
  if (auto built = build_backup(files, save, work, final_path, *list, info); !built) {
    (void)files.remove_all(work);
    return built.error();
  }
  (void)files.flush_folder(backups);
  prune_backups(files, backups);
  return BackupOutcome{Created{final_path}};
}

void prune_backups(platform::Files& files, const fs::path& backups) {
  if (auto entries = files.list(backups)) {
    for (const auto& entry : *entries) {
      std::string_view name = entry.name.native();
      if (name.ends_with(kRecordWorkSuffix)) {
        name.remove_suffix(kRecordWorkSuffix.size());
      } else if (name.ends_with(kWorkSuffix)) {
        name.remove_suffix(kWorkSuffix.size());
      } else {
        continue;
      }
      if (is_made_backup_name(name)) (void)files.remove_all(backups / entry.name);
    }
  }
  const auto made = made_backup_folders(files, backups);
  if (made.size() <= kKeptBackups) return;
  const auto is_clean = [](const BackupFolder& b) { return b.info && b.info->clean; };
  const auto oldest_clean = std::find_if(made.begin(), made.end(), is_clean);
  const auto newest_clean = std::find_if(made.rbegin(), made.rend(), is_clean);
  for (auto it = made.begin(); it != made.end() - static_cast<std::ptrdiff_t>(kKeptBackups); ++it) {
    if (it == oldest_clean || (newest_clean != made.rend() && it == std::prev(newest_clean.base()))) continue;
    discard_backup(files, it->path);
  }
}

}  // namespace tessaloom::game::saves
