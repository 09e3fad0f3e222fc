// The file operations that copy, verify and swap whole folders (the save,
// its backups, the game's package): listing, opening, reading, copying,
// creating, renaming, removing and flushing. Code that must answer every
// failure of these calls takes a `Files&`, so tests can make any one of them
// fail through the fault-injecting fake in testing/faulty_files.h: on Linux
// nothing holds a file against deletion, and tests that run as root can't be
// refused by permissions.
//
// Links are never followed: a link is listed as a link, opening one fails,
// and nothing is written through one. Failures carry the system's text
// ("No such file or directory").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace tessaloom::platform {

// What a path names itself, without following a link.
enum class EntryKind { file, folder, link, other, unreadable };

struct FolderEntry {
  std::filesystem::path name;  // the name as stored, any bytes
  EntryKind kind = EntryKind::other;
  std::string failure;  // why the entry couldn't be read, for `unreadable`
};

// A path's size and last-write time as its metadata holds them, the time in
// seconds and nanoseconds since 1970 (seconds below 0 before it).
struct FileStatus {
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
};

enum class OpenMode {
  read,
  create_new,  // a new file; an existing one is a failure
  replace,     // created, or emptied when it exists
  change,      // an existing file opened for writing, left as it is
};

// An open file; closed when the value goes.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile();

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

class Files {
 public:
  virtual ~Files() = default;

  virtual Result<EntryKind> kind(const std::filesystem::path& path) = 0;
  // Without following a link.
  virtual Result<FileStatus> status(const std::filesystem::path& path) = 0;
  // The folder's entries, without "." and "..", in no particular order. An
  // entry whose kind can't be read comes as `unreadable`.
  virtual Result<std::vector<FolderEntry>> list(const std::filesystem::path& folder) = 0;

  // Only regular files open; a link, a pipe or a device is refused without
  // blocking on it.
  virtual Result<OpenFile> open(const std::filesystem::path& path, OpenMode mode) = 0;
  virtual Result<std::uint64_t> size(const OpenFile& file) = 0;
  // Up to `into.size()` bytes; 0 at the end.
  virtual Result<std::size_t> read(OpenFile& file, std::span<std::uint8_t> into) = 0;
  virtual Status write(OpenFile& file, std::span<const std::uint8_t> bytes) = 0;
  // Everything from where `from` stands to its end, appended to `to`.
  virtual Status copy(OpenFile& from, OpenFile& to) = 0;
  // Has the file's data put on the disk.
  virtual Status flush(const OpenFile& file) = 0;

  // One new folder; an existing one is a failure.
  virtual Status create_folder(const std::filesystem::path& path) = 0;
  // A folder and any missing parents; an existing folder is fine.
  virtual Status create_folders(const std::filesystem::path& path) = 0;
  virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // A file, a link or an empty folder.
  virtual Status remove(const std::filesystem::path& path) = 0;
  // The path with everything in it (a link itself, never what it names);
  // nothing there is fine.
  virtual Status remove_all(const std::filesystem::path& path) = 0;
  // Has the folder's entries put on the disk.
  virtual Status flush_folder(const std::filesystem::path& folder) = 0;
  // Has everything written to the file system that holds `path` put on the disk.
  virtual Status flush_file_system(const std::filesystem::path& path) = 0;
  // Whether the file could be deleted: its folder is writable and searchable.
  virtual Status can_delete(const std::filesystem::path& path) = 0;
  // What a link names, as the link holds it (absolute, or relative to the
  // link's folder); a path that isn't a link is a failure ("Invalid argument").
  virtual Result<std::filesystem::path> read_link(const std::filesystem::path& path) = 0;
};

// The machine's own files.
Files& system_files();

// The system's text for an errno value.
std::string errno_text(int err);

}  // namespace tessaloom::platform
