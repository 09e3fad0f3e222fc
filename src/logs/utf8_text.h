// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF): file names and $HOME must be text to be used.
#pragma once

#include <string_view>

namespace tessaloom::logs {

bool is_valid_utf8(std::string_view text);

}  // namespace tessaloom::logs
