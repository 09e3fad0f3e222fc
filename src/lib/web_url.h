// Reading a page-supplied address before it goes to the system's browser.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom {

// Parses `text` as an absolute URL (surrounding blanks trimmed) and answers
// its normalised form, scheme and host in lower case. Only https passes:
// anything else is "not a web page"; a text without a scheme is
// "relative URL without a base".
Result<std::string> parse_web_page_url(std::string_view text);

}  // namespace tessaloom
