// The backups in the backups folder: every folder the listing counts, with
// its record; those `back_up_save` made; and the rows the page shows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "game/saves/record.h"
#include "game/saves/status_file.h"
#include "platform/files.h"

namespace tessaloom::game::saves {

struct BackupFolder {
  std::filesystem::path path;
  std::optional<Info> info;  // none without a readable record
};

// Every entry of `backups` that is a folder (not a link) and whose extension
// isn't "tmp", with its record, ascending by name as bytes (the order of
// time). A folder that can't be read gives an empty list.
std::vector<BackupFolder> list_backup_folders(platform::Files& files, const std::filesystem::path& backups);

// Of those, only the ones named the way `back_up_save` names them.
std::vector<BackupFolder> made_backup_folders(platform::Files& files, const std::filesystem::path& backups);

// The backup the page names by the text its row was listed under
// (`path_text` of its folder's name): the folder whose name is that text
// byte for byte, else the first row under that text as the page lists them,
// newest first. A name that isn't UTF-8 reads as text with U+FFFD in it, and
// the backup stays reachable by that text.
std::optional<BackupFolder> find_backup_folder(platform::Files& files, const std::filesystem::path& backups,
                                               std::string_view name);

struct SaveBackup {
  std::string name;
  std::string created;  // YYYY-MM-DDTHH:MM:SSZ
  std::optional<SaveProgress> progress;
  bool clean = false;
};

// The page's rows, newest first. A backup whose time neither its record nor
// its name gives is left out.
std::vector<SaveBackup> list_save_backups(platform::Files& files, const std::filesystem::path& backups);

// {"name", "created", "progress": {"solved", "custom"} or null, "clean"}.
Json save_backup_json(const SaveBackup& backup);

}  // namespace tessaloom::game::saves
