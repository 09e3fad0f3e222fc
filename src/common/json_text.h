// JSON as text for the page, a file or a message, whatever bytes it came
// with: a path or a system's text needn't be UTF-8, nor a page's request.
#pragma once

#include <string>

#include "common/json.h"

namespace tessaloom {

// The JSON text of a value: each ill-formed UTF-8 sequence in its strings
// becomes U+FFFD, the same replacement as utf8_lossy, where a plain dump
// would throw. Every JSON text for the page or a file is written with this.
std::string dump_json(const Json& value, int indent = -1);

// nlohmann's text for a parse failure without its "last read" part: that
// quotes the input's own bytes, which may be half a character or a whole
// unterminated string. The line and column still say where it failed.
std::string parse_failure_text(const nlohmann::detail::exception& failure);

}  // namespace tessaloom
