#include "update/failure.h"

namespace tessaloom::update {

std::string update_error_code(const Failure& failure) {
  switch (failure.kind) {
    case FailureKind::signature: return "bad_signature";
    case FailureKind::download: return "download_failed";
    case FailureKind::other: break;
  }
  return failure.text;
}

}  // namespace tessaloom::update
