// The few UTF-8 operations level texts need: rows and names are measured in
// code points, not bytes. Ill-formed bytes (never produced by the JSON
// reader, which checks its strings) count as one code point each.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaloom::levels {

// Decodes the code point at `pos` and advances `pos` past it.
char32_t next_code_point(std::string_view text, std::size_t& pos);

std::size_t code_point_count(std::string_view text);

// The code point at index `index`, or none when the text is shorter.
std::optional<char32_t> code_point_at(std::string_view text, std::size_t index);

// Unicode's White_Space property.
bool is_white_space(char32_t c);

// The text without leading and trailing White_Space.
std::string_view trim_white_space(std::string_view text);

}  // namespace tessaloom::levels
