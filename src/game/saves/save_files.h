// The files of a save (or of a backup, or of a copy of either) and their
// digest, which depends only on the files' relative paths, sizes and
// contents: a faithful copy in another folder digests the same.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/files.h"

namespace tessaloom::game::saves {

struct SaveFile {
  // As stored below the folder, any bytes: every open, copy and removal
  // goes through this path.
  std::filesystem::path relative;
  // Its components as UTF-8 (U+FFFD for what isn't) joined by "/": what
  // the digest hashes, the list is sorted by and messages show.
  std::string text;
};
using SaveFileList = std::vector<SaveFile>;

// Files are read through the hash in pieces of this size.
inline constexpr std::size_t kDigestReadSize = std::size_t{1} << 20;

// Every regular file below `folder`, sorted by the bytes of its text.
// Folders leave no entry of their own; links are neither listed nor
// entered; pipes, sockets and devices are passed over.
Result<SaveFileList> list_save_files(platform::Files& files, const std::filesystem::path& folder);

// The folder the save's files are in: `save` itself, or, when it is a link
// (or a chain of them), the path the last link names, so a save folder the
// player linked elsewhere (a synced folder, another disk) is backed up,
// swapped and set aside there and stays linked. A path that isn't there is
// answered as it is.
Result<std::filesystem::path> save_target(platform::Files& files, const std::filesystem::path& save);

// A failure when `save` is a link and its `target` (as `save_target` answers
// it) isn't there, as when the disk it lies on isn't mounted: the save is
// then missing, not absent, and whatever was written there would land on the
// mount point, hidden once the disk is back.
Status linked_save_present(platform::Files& files, const std::filesystem::path& save,
                           const std::filesystem::path& target);

// SHA-256 over, for each listed file in order: the byte length of its text
// (u64, little-endian), the text, the file's size from the open file (u64,
// little-endian) and its content; as 64 lower-case hexadecimal digits.
Result<std::string> save_digest(platform::Files& files, const std::filesystem::path& folder, const SaveFileList& list);

// The list without the record at the backup's top ("snapshot.json"; a file
// of that name deeper down stays).
SaveFileList without_record(SaveFileList list);

// Makes the folders `relative` needs below `base` (which exists), one at a
// time and never through a link: a link or a file where a folder goes is a
// failure ("Not a directory").
Status make_folders_below(platform::Files& files, const std::filesystem::path& base,
                          const std::filesystem::path& relative);

// Copies one file's content: `from` opened for reading, `to` created or
// emptied. Which of the two steps failed is told apart for the messages.
enum class CopyStep { open_source, open_target, copy };
struct CopyFailure {
  CopyStep step;
  std::string text;
};
std::optional<CopyFailure> copy_file(platform::Files& files, const std::filesystem::path& from,
                                     const std::filesystem::path& to);

}  // namespace tessaloom::game::saves
