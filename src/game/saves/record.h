// A backup's record, "snapshot.json" at the top of its folder: when it was
// taken, how many files it holds, their digest, and whether the game's
// package held none of this application's levels at the time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/files.h"

namespace tessaloom::game::saves {

struct Info {
  std::string created;  // the stamp, YYYY-MM-DDTHH-MM-SSZ
  std::uint64_t files = 0;
  std::string digest;  // 64 lower-case hexadecimal digits
  bool clean = false;
  bool operator==(const Info&) const = default;
};

// A record longer than this is not one of ours and reads as none.
inline constexpr std::size_t kRecordLimit = 64 * 1024;

// The record's text: six lines, two-space indent, keys in the order
// created, files, digest, clean, no newline after the closing brace.
std::string record_text(const Info& info);

// The record in `text`; none when it isn't JSON, a key is missing, given
// twice or of the wrong kind (`files` must be an unsigned integer). Keys
// of other names are ignored.
std::optional<Info> parse_record(std::string_view text);

// The record of the backup in `folder`; none when it can't be read.
std::optional<Info> read_record(platform::Files& files, const std::filesystem::path& folder);

// Writes the record as a new file; the system's text on failure.
Status write_new_record(platform::Files& files, const std::filesystem::path& path, const Info& info);

// Replaces the record of a finished backup without ever leaving it torn:
// "{name}.snapshot.tmp" in the backups folder is written and flushed, then
// renamed over the record, and the backup's folder is flushed. Not written
// inside the backup, where it would join the files the digest covers. The
// temporary file is removed again on failure.
Status replace_record(platform::Files& files, const std::filesystem::path& backup, const Info& info);

}  // namespace tessaloom::game::saves
