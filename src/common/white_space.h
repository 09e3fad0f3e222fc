// Unicode's White_Space property, and trimming by it. Only a well-formed
// UTF-8 character is ever white space: a cut-off sequence or a stray byte
// is kept.
#pragma once

#include <string_view>

namespace tessaloom {

bool is_white_space(char32_t c);

// The text without White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace tessaloom
