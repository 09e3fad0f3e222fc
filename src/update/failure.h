// An updater failure, by the kind the page is told about.
#pragma once

#include <string>

namespace tessaloom::update {

enum class FailureKind {
  signature,  // the signature doesn't decode, verify or name the announced version
  download,   // the HTTP client failed, a non-2xx status, a protocol error
  folder_unwritable,      // this user may not make files in the program's folder
  folder_takes_no_files,  // the program's folder is on a file system that takes none
  install_under_way,      // an installer held the install's record past the wait
  other,      // the file system, unusable release data, the restart
};

struct Failure {
  FailureKind kind = FailureKind::other;
  std::string text;
};

// "bad_signature", "download_failed", "program_folder_unwritable",
// "program_folder_read_only", "install_under_way", or the failure's own text.
std::string update_error_code(const Failure& failure);

}  // namespace tessaloom::update
