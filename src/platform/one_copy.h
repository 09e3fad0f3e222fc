// One copy of the app per data folder. The copy that runs holds a lock on a
// file in the folder, which ends with its process however it ends, and reads
// a named pipe beside it on which a later start asks it to show its main
// window. Neither needs a session bus: without one, a second copy is still
// refused.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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
  FolderClaim(FileLock lock, OpenFile pipe, std::optional<std::string> mended = std::nullopt)
      : lock_(std::move(lock)), pipe_(std::move(pipe)), mended_(std::move(mended)) {}

  // Readable when another start has asked this copy to show itself; never
  // blocks.
  int pipe_fd() const { return pipe_.fd(); }
  // What the claim put right in the folder, for the log once it is open.
  const std::optional<std::string>& mended() const { return mended_; }

 private:
  FileLock lock_;
  OpenFile pipe_;
  std::optional<std::string> mended_;
};

// Claims `folder` (which must exist) for this process. When another process
// holds it, asks that one to show itself and answers none once the holder
// has taken the request; a holder that ends first leaves the folder to this
// process. It waits up to `patience` for the holder to take the request, and
// for a holder that is still starting to open its pipe; past that, "another
// copy of Tessaloom runs on {folder} and doesn't answer". A failure too when
// the folder's files can't be made or opened. The holder replaces a regular
// file in the pipe's place with a pipe (see `FolderClaim::mended`).
Result<std::optional<FolderClaim>> claim_data_folder(const std::filesystem::path& folder,
                                                     std::chrono::milliseconds patience);

// Reads the requests waiting on the claim's pipe, up to a bound (16 pipes
// full) so a writer that never stops can't hold the caller; true when there
// was one.
bool take_show_requests(const FolderClaim& claim);

// Whether a request waits on the claim's pipe, leaving it there.
bool show_request_waiting(const FolderClaim& claim);

}  // namespace tessaloom::platform
