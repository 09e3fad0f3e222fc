// The sign-in's start address: checked before anything happens, then given
// the loopback port the browser comes back to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tessaloom::sign_in {

// Parses `text` as a URL whose scheme is http or https (in any case) and
// answers it with the query pair port=`port` after the pairs it already has.
// Fails with the parser's text, or "not http" for another scheme.
Result<std::string> start_url_with_port(std::string_view text, std::uint16_t port);

// Whether `text` would be accepted by `start_url_with_port`.
bool is_start_url(std::string_view text);

}  // namespace tessaloom::sign_in
