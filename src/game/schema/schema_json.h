// The schema document's written form: keys in ascending byte order at every
// level, no white space, so one document always gives the same bytes.
#pragma once

#include <string>

#include "common/json.h"

namespace tessaloom::game {

// A copy of the value with every object's keys in ascending byte order. The
// value's nesting must already be bounded (documents read with a depth limit
// or built by the schema reader).
Json with_sorted_keys(const Json& value);

// Compact text with sorted keys: no spaces or line breaks, non-ASCII text
// written as itself, the standard escapes for quote, backslash and control
// characters.
std::string compact_sorted_text(const Json& value);

}  // namespace tessaloom::game
