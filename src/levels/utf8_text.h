// The few UTF-8 operations level texts need: rows and names are measured in
// code points, not bytes. Ill-formed bytes (never produced by the JSON
// reader, which checks its strings) count as one code point each.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/white_space.h"

namespace tessaloom::levels {

// Decodes the code point at `pos` and advances `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);

std::size_t code_point_count(std::string_view text);

// The code point at index `index`, or none when the text is shorter.
std::optional<char32_t> code_point_at(std::string_view text, std::size_t index);

// Unicode's White_Space property, and the text without it at either end.
using tessaloom::is_white_space;
using tessaloom::trim_white_space;

}  // namespace tessaloom::levels
