/*
 * Puts a check in front of each file operation: the call is noted, the armed faults are searched,
 * and either an error comes back or the real operation runs. Faults are tried in the order they
 * were added, and the first one that is due decides alone. The mutex guards the lists of faults
 * and calls; actions and real operations run without it.
 */
#include "testing/faulty_files.h"

namespace tessaloom::testing {
namespace fs = std::filesystem;
namespace {

// Compares plain text, not whole path parts: "save.dat" also matches "oldsave.dat". Callers treat
// an empty `end` themselves.
bool matches(const std::string& path, const std::string& end) { return !path.empty() && path.ends_with(end); }

}  // namespace

void FaultyFiles::add(FileFault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back({std::move(fault)});
}

void FaultyFiles::fail(FileOp op, std::string path_ends_with, int err) {
  add({op, std::move(path_ends_with), err});
}

// Drops the faults with their counters but keeps the noted calls, so `calls` still counts from the
// start.
void FaultyFiles::clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

// Counts calls that were made to fail as well as those let through. A rename with both paths
// matching counts once.
int FaultyFiles::calls(FileOp op, std::string_view path_ends_with) {
  std::lock_guard lock(mutex_);
  int n = 0;
  const std::string end(path_ends_with);
  for (const auto& call : calls_) {
    if (call.op == op && (end.empty() || matches(call.a, end) || matches(call.b, end))) ++n;
  }
  return n;
}

std::optional<Error> FaultyFiles::check(FileOp op, const fs::path& a, const fs::path& b) {
  std::function<void(const fs::path&)> action;
  std::optional<Error> failure;
  {
    std::lock_guard lock(mutex_);
    // Noted before the faults are searched, so a failing call is counted too; the generic form has
    // "/" between the parts.
    calls_.push_back({op, a.generic_string(), b.generic_string()});
    for (auto& armed : faults_) {
      const auto& f = armed.fault;
      if (f.op != op) continue;
      if (!f.path_ends_with.empty() && !matches(a.generic_string(), f.path_ends_with) &&
          !matches(b.generic_string(), f.path_ends_with)) {
        continue;
      }
      // With skip 2 and times 1, the first two matching calls pass, the third fails and later ones
      // pass again. A fault that is skipping or used up leaves the call to the faults after it.
      // `seen` grows only when the search gets this far, so calls decided by an earlier fault
      // don't count.
      if (armed.seen++ < f.skip) continue;
      if (f.times >= 0 && armed.failed >= f.times) continue;
      ++armed.failed;
      if (f.action) {
        // Copied, because the fault itself may be gone or moved once the lock is released.
        action = f.action;
      } else {
        failure = error(platform::errno_text(f.err));
      }
      break;
    }
  }
  // Outside the lock: an action may use these files itself.
  if (action) action(a);
  // Still empty after an action, so the real operation follows and meets whatever the action
  // changed.
  return failure;
}

Result<platform::EntryKind> FaultyFiles::kind(const fs::path& path) {
  if (auto failure = check(FileOp::kind, path)) return *failure;
  return real_.kind(path);
}

Result<platform::FileStatus> FaultyFiles::status(const fs::path& path) {
  if (auto failure = check(FileOp::status, path)) return *failure;
  return real_.status(path);
}

Result<std::vector<platform::FolderEntry>> FaultyFiles::list(const fs::path& folder) {
  if (auto failure = check(FileOp::list, folder)) return *failure;
  return real_.list(folder);
}

Result<platform::OpenFile> FaultyFiles::open(const fs::path& path, platform::OpenMode mode) {
  // Any mode other than read counts as open_write, so a fault on reading leaves these alone.
  const FileOp op = mode == platform::OpenMode::read ? FileOp::open_read : FileOp::open_write;
  if (auto failure = check(op, path)) return *failure;
  return real_.open(path, mode);
}

Result<std::uint64_t> FaultyFiles::size(const platform::OpenFile& file) {
  if (auto failure = check(FileOp::size, file.path())) return *failure;
  return real_.size(file);
}

Result<std::size_t> FaultyFiles::read(platform::OpenFile& file, std::span<std::uint8_t> into) {
  if (auto failure = check(FileOp::read, file.path())) return *failure;
  return real_.read(file, into);
}

Status FaultyFiles::write(platform::OpenFile& file, std::span<const std::uint8_t> bytes) {
  if (auto failure = check(FileOp::write, file.path())) return *failure;
  return real_.write(file, bytes);
}

Status FaultyFiles::copy(platform::OpenFile& from, platform::OpenFile& to) {
  // Both paths are given, so a fault naming either the source or the target applies.
  if (auto failure = check(FileOp::copy, from.path(), to.path())) return *failure;
  return real_.copy(from, to);
}

Status FaultyFiles::flush(const platform::OpenFile& file) {
  if (auto failure = check(FileOp::flush, file.path())) return *failure;
  return real_.flush(file);
}

Status FaultyFiles::create_folder(const fs::path& path) {
  if (auto failure = check(FileOp::create_folder, path)) return *failure;
  return real_.create_folder(path);
}

Status FaultyFiles::create_folders(const fs::path& path) {
  if (auto failure = check(FileOp::create_folders, path)) return *failure;
  return real_.create_folders(path);
}

Status FaultyFiles::rename(const fs::path& from, const fs::path& to) {
  if (auto failure = check(FileOp::rename, from, to)) return *failure;
  return real_.rename(from, to);
}

Status FaultyFiles::remove(const fs::path& path) {
  if (auto failure = check(FileOp::remove, path)) return *failure;
  return real_.remove(path);
}

Status FaultyFiles::remove_all(const fs::path& path) {
  if (auto failure = check(FileOp::remove_all, path)) return *failure;
  return real_.remove_all(path);
}

Status FaultyFiles::flush_folder(const fs::path& folder) {
  if (auto failure = check(FileOp::flush_folder, folder)) return *failure;
  return real_.flush_folder(folder);
}

Status FaultyFiles::flush_file_system(const fs::path& path) {
  if (auto failure = check(FileOp::flush_file_system, path)) return *failure;
  return real_.flush_file_system(path);
}

Status FaultyFiles::can_delete(const fs::path& path) {
  if (auto failure = check(FileOp::can_delete, path)) return *failure;
  return real_.can_delete(path);
}

Result<fs::path> FaultyFiles::read_link(const fs::path& path) {
  if (auto failure = check(FileOp::read_link, path)) return *failure;
  return real_.read_link(path);
}

}  // namespace tessaloom::testing
