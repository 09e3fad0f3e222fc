// One copy of the app per data folder. The copy that runs holds a lock on a
// file in the folder, which ends with its process however it ends, and reads
// a named pipe beside it on which a later start asks it to show its main
// window. Neither needs a session bus: without one, a second copy is still
// refused.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace tessaloom::platform {

inline constexpr std::string_view kCopyLockName = "app.lock";
inline constexpr std::string_view kCopyPipeName = "app.fifo";

// This process's hold on its data folder: the lock and the reading end of
// the pipe, both closed across exec.
class FolderClaim {
 public:
  FolderClaim(FileLock lock, OpenFile pipe) : lock_(std::move(lock)), pipe_(std::move(pipe)) {}

  // Readable when another start has asked this copy to show itself; never
  // blocks.
  int pipe_fd() const { return pipe_.fd(); }

 private:
  FileLock lock_;
  OpenFile pipe_;
};

// Claims `folder` (which must exist) for this process. When another process
// holds it, asks that one to show itself and answers none; it waits up to
// `patience` for the holder to take the request, and for a holder that is
// still starting to open its pipe. A failure when the folder's files can't
// be made or opened, or the holder never opens its pipe.
Result<std::optional<FolderClaim>> claim_data_folder(const std::filesystem::path& folder,
                                                     std::chrono::milliseconds patience);

// Reads every request waiting on the claim's pipe; true when there was one.
bool take_show_requests(const FolderClaim& claim);

}  // namespace tessaloom::platform
