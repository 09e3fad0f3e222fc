// JSON as the back end speaks it: ordered objects, because the key order of
// answers and stored documents is part of their format.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "common/result.h"

namespace tessaloom {

using Json = nlohmann::ordered_json;

// Parses JSON text, refusing a key that appears twice in one object: a value
// checked after parsing would otherwise silently lose the first occurrence.
// Nesting deeper than `max_depth` is refused before it can exhaust the stack.
// With `big_integers_as_digits`, a whole number too large for 64 bits comes
// as a binary value holding its decimal digits instead of a rounded double:
// no JSON text yields a binary value, so the two can't be confused.
Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth = 512,
                               bool big_integers_as_digits = false);

}  // namespace tessaloom
