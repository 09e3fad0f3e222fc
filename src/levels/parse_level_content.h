// The one reader of level text from storage: format 2 as it is, format 1
// upgraded, and either way validated and normalised.
#pragma once

#include <string_view>

#include "common/result.h"
#include "levels/content.h"

namespace tessaloom::levels {

Result<LevelContent> parse_level_content(std::string_view text);

}  // namespace tessaloom::levels
