/*
 * Reads the backups folder afresh on each call and keeps nothing between calls.
 * list_backup_folders does the reading and sets the ascending order; the other lookups filter,
 * search or reverse its result, so a change to its order or its filter reaches them all. Rows for
 * the page then pass through save_backup_json.
 */
#include "game/saves/backup_list.h"

#include <algorithm>

#include "game/saves/names.h"

namespace tessaloom::game::saves {
namespace fs = std::filesystem;

std::vector<BackupFolder> list_backup_folders(platform::Files& files, const fs::path& backups) {
  std::vector<BackupFolder> found;
  auto entries = files.list(backups);
  if (!entries) return found;
  // A name that is a prefix of another sorts first, so "…01Z" comes before "…01Z-002" and the last
  // element is the later backup. The listing's own order isn't relied on.
  std::sort(entries->begin(), entries->end(),
            [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name.native() < b.name.native(); });
  for (const auto& entry : *entries) {
    if (entry.kind != platform::EntryKind::folder || extension_of(entry.name.native()) == "tmp") continue;
    const fs::path path = backups / entry.name;
    found.push_back({path, read_record(files, path)});
  }
  return found;
}

std::vector<BackupFolder> made_backup_folders(platform::Files& files, const fs::path& backups) {
  auto found = list_backup_folders(files, backups);
  // Erasing keeps the order, so callers may take back() as the newest made backup.
  std::erase_if(found, [](const BackupFolder& b) { return !is_made_backup_name(b.path.filename().native()); });
  return found;
}

std::optional<BackupFolder> find_backup_folder(platform::Files& files, const fs::path& backups,
                                               std::string_view name) {
  auto found = list_backup_folders(files, backups);
  for (auto& backup : found) {
    if (backup.path.filename().native() == name) return std::move(backup);
  }
  // Two names may read as one text; the page lists the later bytes first.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    if (path_text(it->path.filename()) == name) return std::move(*it);
  }
  return std::nullopt;
}

std::vector<SaveBackup> list_save_backups(platform::Files& files, const fs::path& backups) {
  std::vector<SaveBackup> rows;
  for (const auto& backup : list_backup_folders(files, backups)) {
    const std::string name = path_text(backup.path.filename());
    std::optional<std::string> created;
    // The record's stamp is tried first, and the name serves when there is no record or its stamp
    // doesn't parse, as with "yesterday". The name is thus enough to list a backup whose record is
    // lost.
    if (backup.info) created = stamp_to_iso(backup.info->created);
    if (!created) created = stamp_to_iso(name);
    if (!created) continue;
    rows.push_back({name, std::move(*created), read_save_progress(files, backup.path),
                    backup.info && backup.info->clean});
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

Json save_backup_json(const SaveBackup& backup) {
  Json row = Json::object();
  row["name"] = backup.name;
  row["created"] = backup.created;
  if (backup.progress) {
    Json progress = Json::object();
    progress["solved"] = backup.progress->solved;
    progress["custom"] = backup.progress->custom;
    row["progress"] = std::move(progress);
  } else {
    row["progress"] = nullptr;
  }
  row["clean"] = backup.clean;
  return row;
}

}  // namespace tessaloom::game::saves
