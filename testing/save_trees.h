// Builders of save folders, status files and backups folders for the save
// tests: plain trees from a map of files, trees with the entries a listing
// must pass over (links, a pipe), names that aren't UTF-8, files larger than
// one read, and backups with good, missing or damaged records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaloom::testing {

// Relative path ("/" separated, any bytes) to content.
using FileMap = std::map<std::string, std::string>;

void write_files(const std::filesystem::path& folder, const FileMap& files);
// Every regular file below `folder` (links and other entries left out);
// empty when the folder doesn't exist.
FileMap read_files(const std::filesystem::path& folder);
// Every folder below `folder`, relative, "/" separated.
std::vector<std::string> folders_below(const std::filesystem::path& folder);

// The save digest of these files, worked out here from the layout alone.
std::string digest_of(const FileMap& files);

// A save of a few files in two folders, with the game's status file.
FileMap small_save(std::string_view flavour = "a");

// Adds what a listing must pass over to a folder: a link to a file inside,
// a link to a folder outside (holding a file), a dangling link and a pipe.
// Answers the outside folder, which the caller removes.
std::filesystem::path add_odd_entries(const std::filesystem::path& folder);

// A backup folder: the files and a record for them, or `record` as given
// (nullopt-with-`no_record` leaves it out).
struct BackupSpec {
  FileMap files;
  bool clean = false;
  std::optional<std::string> created{};  // the name's first 20 bytes by default
  std::optional<std::string> record{};   // the record's whole text instead
  bool no_record = false;
};
std::filesystem::path write_backup(const std::filesystem::path& backups, const std::string& name,
                                   const BackupSpec& spec = {});
std::string record_for(const FileMap& files, const std::string& created, bool clean);

// The game's status file.
struct StatusEntry {
  std::string name;
  bool solved = false;
};
struct StatusFile {
  std::string current = "garden_01";
  std::optional<std::uint16_t> recorded_current_length{};
  std::string second = "profile";
  std::vector<StatusEntry> entries{};
  std::optional<std::uint32_t> recorded_count{};
  bool drop_last_flag = false;  // the last entry ends without its flag byte
  std::size_t trailing = 0;     // bytes after the entries
  std::optional<std::size_t> cut_at{};
};
std::string status_bytes(const StatusFile& file);

// Stamps of one day, for naming backups by hand: 2031-04-07T18-05-{ss}Z.
std::string stamp_at(int second);

}  // namespace tessaloom::testing
