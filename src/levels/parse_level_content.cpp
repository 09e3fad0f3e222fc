#include "levels/parse_level_content.h"

#include <fmt/format.h>

#include "levels/content_read.h"
#include "levels/format_v1.h"
#include "levels/validation.h"

namespace tessaloom::levels {

Result<LevelContent> parse_level_content(std::string_view text) {
  auto format = read_format_probe(text);
  if (!format) return format.error();
  switch (*format) {
    case 2: {
      auto content = read_level_content(text);
      if (!content) return content.error();
      return validate_level_content(std::move(*content));
    }
    case 1: {
      auto v1 = read_level_content_v1(text);
      if (!v1) return v1.error();
      auto upgraded = upgrade_level_content(std::move(*v1));
      if (!upgraded) return upgraded.error();
      return validate_level_content(std::move(*upgraded));
    }
    default:
      return error(fmt::format("this app reads level formats {} and {}, not {}", 1, 2, *format));
  }
}

}  // namespace tessaloom::levels
