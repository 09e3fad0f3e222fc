/*
 * Turns a failure's kind into a fixed code, except for `other`, whose own text is passed through.
 */
#include "update/failure.h"

namespace tessaloom::update {

std::string update_error_code(const Failure& failure) {
  // With no default label, compilers can warn about a kind without a case.
  switch (failure.kind) {
    case FailureKind::signature: return "bad_signature";
    case FailureKind::download: return "download_failed";
    case FailureKind::folder_unwritable: return "program_folder_unwritable";
    case FailureKind::folder_takes_no_files: return "program_folder_read_only";
    case FailureKind::install_under_way: return "install_under_way";
    case FailureKind::other: break;
  }
  return failure.text;
}

}  // namespace tessaloom::update
