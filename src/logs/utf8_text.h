// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF): file names and $HOME must be text to be used.
#pragma once

#include "common/utf8_check.h"

namespace tessaloom::logs {

using tessaloom::is_valid_utf8;

}  // namespace tessaloom::logs
