// The names of save backups: the stamp a backup is named by, the clash
// number that tells two backups of one second apart, and the names of the
// work folders and swap folders beside them.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_lossy.h"

namespace tessaloom::game::saves {

inline constexpr std::string_view kSavesTarget = "tessaloom_lib::game::saves";
inline constexpr std::string_view kRecordName = "snapshot.json";
inline constexpr std::string_view kWorkSuffix = ".tmp";
// The record rewritten beside the backup, then renamed over its record.
inline constexpr std::string_view kRecordWorkSuffix = ".snapshot.tmp";
inline constexpr std::string_view kRestoreSuffix = ".vqz-restore";
inline constexpr std::string_view kReplacedSuffix = ".vqz-replaced";
// The replaced save once the restored one is in place: removed after the
// restore has answered, or by the next backup or restore when the
// application ended first.
inline constexpr std::string_view kDiscardedSuffix = ".vqz-discarded";
inline constexpr std::size_t kStampLength = 20;  // YYYY-MM-DDTHH-MM-SSZ

// Whether `text` begins with a stamp of the form YYYY-MM-DDTHH-MM-SSZ (the
// digits are not checked to form a date).
bool begins_with_stamp(std::string_view text);

// The first 20 bytes of `text`, a stamp, as YYYY-MM-DDTHH:MM:SSZ; none when
// the text doesn't begin with a stamp, or a longer text's 21st byte doesn't
// begin a character.
std::optional<std::string> stamp_to_iso(std::string_view text);

// A name `back_up_save` makes: a stamp, optionally followed by a hyphen and
// digits. Only these are compared with the save, put back and pruned; any
// other folder in the backups folder belongs to the user.
bool is_made_backup_name(std::string_view name);

// The text after the last dot of a name ("tmp" for ".tmp"); empty without a dot.
std::string_view extension_of(std::string_view name);

// The name for a backup stamped `stamp`, given the names already in the
// backups folder: the stamp itself, or the stamp with one more than the
// largest clash number found ("{}-{:03}"); the stamp alone counts as 1, and
// trailing ".tmp"s are taken off before comparing.
std::string next_backup_name(std::string_view stamp, const std::vector<std::string>& existing);

// The path beside `folder` named as the folder followed by `suffix`; none
// when the path has no final name.
std::optional<std::filesystem::path> sibling_path(const std::filesystem::path& folder, std::string_view suffix);

using tessaloom::path_text;

}  // namespace tessaloom::game::saves
