// One copy of the app per data folder. The copy that runs holds a lock on the
// folder itself, which ends with its process however it ends and which no
// clean-up, sync or restore of the folder's files can take from it, and reads
// a named pipe in the folder on which a later start asks it to show its main
// window. Where the folder can't be locked, a name made from the folder's
// path in the abstract namespace of Unix sockets stands in, beside a lock on
// a file in it. None of these needs a session bus: without one, a second copy
// is still refused.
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
#include "platform/socket_name.h"

namespace tessaloom::platform {

inline constexpr std::string_view kCopyLockName = "app.lock";
inline constexpr std::string_view kCopyPipeName = "app.fifo";

// What a claim's lock is on.
enum class ClaimLock {
  // The data folder itself, opened for reading.
  folder,
  // Where the folder can't be locked (NFS takes an flock as a POSIX lock,
  // which a folder opened for reading can't have): a socket name made from
  // the folder's path, which no file operation reaches, and `app.lock` in
  // the folder. The name keeps out later starts in this network namespace
  // whatever is done to the folder's files; the lock file keeps out the rest
  // (a copy in a sandbox of its own, on another machine sharing the folder),
  // as it does copies of earlier versions, which know no name. A file can be
  // removed or replaced under its lock, so the holder puts it back (see
  // `put_claim_back`), and until then a later start that got past the name
  // counts a reader of the pipe as the copy that runs.
  lock_file,
};

// This process's hold on its data folder: the lock, the socket name with
// `ClaimLock::lock_file`, and the reading end of the pipe, all closed across
// exec.
class FolderClaim {
 public:
  FolderClaim(std::filesystem::path folder, ClaimLock way, FileLock lock, OpenFile pipe,
              HeldSocketName name = {}, std::optional<std::string> mended = std::nullopt)
      : folder_(std::move(folder)), way_(way), lock_(std::move(lock)), name_(std::move(name)),
        pipe_(std::move(pipe)), mended_(std::move(mended)) {}

  // Readable when another start has asked this copy to show itself; never
  // blocks.
  int pipe_fd() const { return pipe_.fd(); }
  ClaimLock way() const { return way_; }
  // What the claim put right in the folder, or made do with, for the log
  // once it is open.
  const std::optional<std::string>& mended() const { return mended_; }

 private:
  friend bool claim_in_place(const FolderClaim& claim);
  friend Result<std::string> put_claim_back(FolderClaim& claim);

  std::filesystem::path folder_;
  ClaimLock way_;
  FileLock lock_;
  HeldSocketName name_;
  OpenFile pipe_;
  std::optional<std::string> mended_;
};

// Claims `folder` (which must exist) for this process, by a lock on the
// folder, or by its socket name and lock file where the folder can't be
// locked (`first` set to `lock_file` goes that way at once). When another
// process holds it, asks that one to show itself and answers none once the
// holder has taken the request; a holder that ends first leaves the folder
// to this process. It waits up to `patience` for the holder to take the
// request, and for a holder that is still starting, or putting its pipe
// back, to open its pipe; past that, "Another copy of Tessaloom is running
// on {folder} but doesn't answer. ...". A failure in `folder_unusable`'s
// words when the folder's files can't be made or opened, or its name can't
// be held. The holder replaces a regular file in the pipe's place with a
// pipe (see `FolderClaim::mended`).
Result<std::optional<FolderClaim>> claim_data_folder(const std::filesystem::path& folder,
                                                     std::chrono::milliseconds patience,
                                                     ClaimLock first = ClaimLock::folder);

// Why a start can't run on `folder`, in a player's words with what to do.
Error folder_unusable(const std::filesystem::path& folder, std::string_view why);

// Reads the requests waiting on the claim's pipe, up to a bound (16 pipes
// full) so a writer that never stops can't hold the caller; true when there
// was one.
bool take_show_requests(const FolderClaim& claim);

// Whether a request waits on the claim's pipe, leaving it there.
bool show_request_waiting(const FolderClaim& claim);

// Whether the folder's path (or its lock file's), and the pipe's, still name
// what the claim holds open: a look cheap enough for a timer.
bool claim_in_place(const FolderClaim& claim);

// Puts back what `claim_in_place` found gone: a folder put in the claimed
// one's place (or a lock file in the lock file's) is locked in its stead, and
// a named pipe is made or opened where the pipe was. Answers what it put
// right, for the log. The pipe's reading end may change, so a watch on
// `pipe_fd()` goes before the call. A failure (the folder gone, or taken by
// a copy that started meanwhile) leaves the rest as it was, to be tried
// again.
Result<std::string> put_claim_back(FolderClaim& claim);

}  // namespace tessaloom::platform
