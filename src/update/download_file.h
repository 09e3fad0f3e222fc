// The download's temporary file beside the program. A build can be hundreds
// of MB, so none may outlive the download: the file is known to the
// UpdateDownload state while it exists, so that the app's quit can end it
// while the download still runs on another thread. It is made without a
// name, so a killed app leaves nothing, and locked before it is given one,
// just before it is renamed over the program: what is swept at a check or
// install (what a killed app left, by this copy or another) is never a file
// that a download still holds. Where the folder's file system makes no
// nameless files (FUSE, some NFS, older overlayfs) it is made under a
// download file's name and locked before it is used, and a killed app leaves
// a file that the next sweep removes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#ifdef TESSALOOM_TEST_SEAMS
#include <functional>
#endif
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tessaloom::update {

// A download file's name: this prefix and six letters or digits.
inline constexpr std::string_view kDownloadFilePrefix = ".tessaloom-update-";

bool is_download_file_name(std::string_view name);

// Why a folder takes no download file where trying again can't help.
enum class FolderRefusal {
  none,
  unwritable,      // this user may not make files there
  takes_no_files,  // the file system takes no new file at all (read-only)
};

// The managed state: the download file of this process, if one is open.
struct UpdateDownload {
  std::mutex mutex;
  int fd = -1;  // open and locked from the file's making until it is in place
  std::filesystem::path folder;
  std::string path;  // the file's name, only while it is being put in place
  bool ended = false;  // the app is quitting: no file may be written or made
#ifdef TESSALOOM_TEST_SEAMS
  // Run with the state's lock held once the file has its name, just before
  // the rename, so a test can sweep the folder at that moment.
  std::function<void(const std::filesystem::path& named)> before_rename;
  // When set, the nameless open fails with it, as on a file system that
  // makes no nameless files.
  int nameless_open_errno = 0;
  // Run once a named file is made and before it is locked, so a test can
  // sweep the folder at that moment.
  std::function<void(const std::filesystem::path& named)> before_lock;
#endif
};

// Closes and removes the download's file, and refuses every later use of
// it; for the app's quit.
void end_update_download(UpdateDownload& state);

// One download's file, made in `folder` by `open`; every use holds the
// state's lock, so it never touches a descriptor that the quit has closed.
// Removed when dropped unless it was put in place.
class DownloadFile {
 public:
  explicit DownloadFile(UpdateDownload& state) : state_(state) {}
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  Status open(const std::filesystem::path& folder);
  // Why the last `open` failed, where trying again can't help.
  FolderRefusal refusal() const { return refusal_; }
  // Whether the file had to be made with a name.
  bool named() const { return named_; }
  Status write(std::span<const std::uint8_t> bytes);
  // Flushes the file and gives it `mode`; it stays open and locked.
  Status finish(mode_t mode);
  // Gives the finished file a download file's name in its folder, renames
  // it to `target` (which must be in that folder) and closes it.
  Status put_in_place(const std::filesystem::path& target);

 private:
  UpdateDownload& state_;
  FolderRefusal refusal_ = FolderRefusal::none;
  bool named_ = false;
};

// Removes from `folder` what interrupted downloads left: regular files of
// this user with a download file's name that no download holds. Links are
// not followed; other names, other kinds of file and other users' files
// stay. Answers the names removed; a folder that can't be read removes
// nothing.
std::vector<std::string> remove_download_leftovers(const std::filesystem::path& folder);

}  // namespace tessaloom::update
