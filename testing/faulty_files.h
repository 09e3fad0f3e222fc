// The machine's files with faults on request: any operation on a path that
// ends with a given text fails with a chosen errno, or runs a test's action
// first (a file that grows while it is read, a game that recreates its save
// mid-restore). What Linux and a root test user never refuse (a file in use,
// a read-only file, a folder that won't be renamed) is reached this way.
#pragma once

#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tessaloom::testing {

enum class FileOp {
  kind, status, list, open_read, open_write, size, read, write, copy, flush, create_folder, create_folders,
  rename, remove, remove_all, flush_folder, flush_file_system, can_delete, read_link,
};

struct FileFault {
  FileOp op;
  // Matched against the end of each path the call names (both of a rename
  // or a copy), "/" separated; empty matches every path.
  std::string path_ends_with;
  int err = EACCES;
  int skip = 0;    // matching calls let through first
  int times = -1;  // failures after that; -1 for all of them
  // Runs instead of failing when set (err is then ignored).
  std::function<void(const std::filesystem::path&)> action{};
};

class FaultyFiles : public platform::Files {
 public:
  void add(FileFault fault);
  // Shorthand: every matching call of `op` fails with `err`.
  void fail(FileOp op, std::string path_ends_with, int err = EACCES);
  void clear();
  // How often `op` was called on a path ending so.
  int calls(FileOp op, std::string_view path_ends_with = {});

  Result<platform::EntryKind> kind(const std::filesystem::path& path) override;
  Result<platform::FileStatus> status(const std::filesystem::path& path) override;
  Result<std::vector<platform::FolderEntry>> list(const std::filesystem::path& folder) override;
  Result<platform::OpenFile> open(const std::filesystem::path& path, platform::OpenMode mode) override;
  Result<std::uint64_t> size(const platform::OpenFile& file) override;
  Result<std::size_t> read(platform::OpenFile& file, std::span<std::uint8_t> into) override;
  Status write(platform::OpenFile& file, std::span<const std::uint8_t> bytes) override;
  Status copy(platform::OpenFile& from, platform::OpenFile& to) override;
  Status flush(const platform::OpenFile& file) override;
  Status create_folder(const std::filesystem::path& path) override;
  Status create_folders(const std::filesystem::path& path) override;
  Status rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status remove(const std::filesystem::path& path) override;
  Status remove_all(const std::filesystem::path& path) override;
  Status flush_folder(const std::filesystem::path& folder) override;
  Status flush_file_system(const std::filesystem::path& path) override;
  Status can_delete(const std::filesystem::path& path) override;
  Result<std::filesystem::path> read_link(const std::filesystem::path& path) override;

 private:
  // The failure for this call, if a fault says so; runs actions.
  std::optional<Error> check(FileOp op, const std::filesystem::path& a, const std::filesystem::path& b = {});

  platform::Files& real_ = platform::system_files();
  std::mutex mutex_;
  struct Armed {
    FileFault fault;
    int seen = 0;
    int failed = 0;
  };
  std::vector<Armed> faults_;
  struct Call {
    FileOp op;
    std::string a, b;
  };
  std::vector<Call> calls_;
};

}  // namespace tessaloom::testing
