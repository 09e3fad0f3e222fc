// The strict level reader. Every record is an object with declared keys only
// (each at most once, the required ones present, `null` never standing in
// for an absent optional key), or the same record as a list of its values in
// declaration order. Integers are read from their lexical form, so `1.0` is
// not an integer; the fog and the camera's angle take any whole number.
//
// Errors are one line of text. Structural and type errors read from text end
// with " at line L column C"; the reader's fixed messages ("the fog must be
// a whole number" and the like) never carry a position.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/json.h"
#include "common/result.h"
#include "levels/content.h"

namespace tessaloom::levels {

// One JSON value (a format-2 level) from the text; only whitespace may follow.
Result<LevelContent> read_level_content(std::string_view text);

// The same rules over a value the command layer has already parsed.
Result<LevelContent> visit_level_content(const Json& value);

// The name the command table reads `level_save`'s `content` with.
inline Result<LevelContent> level_content_from_json(const Json& value) { return visit_level_content(value); }

// A format-1 level.
Result<LevelContentV1> read_level_content_v1(std::string_view text);

// The `format` number alone; every other key is skipped whatever it holds,
// but the whole text must be well-formed JSON.
Result<std::uint32_t> read_format_probe(std::string_view text);

}  // namespace tessaloom::levels
