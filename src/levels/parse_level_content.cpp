#include "levels/parse_level_content.h"

#include <fmt/format.h>

#include "levels/content_read.h"
#include "levels/format_v1.h"
#include "levels/validation.h"

namespace tessaloom::levels {

namespace {

// Reads the format first, then the record of that format: the road every
// answer, and every error, is defined by.
Result<LevelContent> parse_by_probe(std::string_view text) {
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

}  // namespace

Result<LevelContent> parse_level_content(std::string_view text) {
  // Stored texts are format 2 almost always. A text that reads as format 2
  // with format 2 inside is well-formed JSON whose probe says 2, so reading it
  // directly gives what the probe's road gives, in one pass instead of two.
  // Anything else takes that road, so its answer and its error are the same.
  if (auto content = read_level_content(text); content && content->format == 2) {
    return validate_level_content(std::move(*content));
  }
  return parse_by_probe(text);
}

}  // namespace tessaloom::levels
