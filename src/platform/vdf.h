// The line reader for Steam's text files (the library list and app
// manifests). It knows nothing of their braces and nesting: a line of the form
// "key" "value" counts wherever it stands.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_check.h"
#include "common/white_space.h"

namespace tessaloom::platform {

// Steam's text files are small; anything larger than this is not one.
inline constexpr std::size_t kSteamTextFileLimit = 1 << 20;

// The file's text when it can be read, is at most kSteamTextFileLimit bytes
// and is valid UTF-8; none otherwise.
std::optional<std::string> read_steam_text_file(const std::filesystem::path& path);

using tessaloom::is_valid_utf8;

// Lines end at "\n"; one "\r" right before it is dropped; a last line without
// "\n" counts, and nothing follows a final "\n".
std::vector<std::string_view> split_lines(std::string_view text);

// `text` without Unicode white space at either end.
inline std::string_view trim_unicode_space(std::string_view text) { return trim_white_space(text); }

// The value of `quoted_key` (the key with its double quotes) on one line, or
// none. Pairs of backslashes in the value become one; nothing else is
// unescaped.
std::optional<std::string> vdf_quoted_value(std::string_view line, std::string_view quoted_key);

// Every value of `key` in `text`, in line order.
std::vector<std::string> vdf_values(std::string_view text, std::string_view key);

}  // namespace tessaloom::platform
