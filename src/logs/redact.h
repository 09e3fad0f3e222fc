// What every log line's message passes through before it is written: the
// user's home folder and the values of sign-in and preview query keys are
// hidden. Both are pure text functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaloom::logs {

// Replaces every occurrence of `profile` with "%USERPROFILE%", in its three
// forms (backslashes doubled, as given, backslashes turned to slashes), with
// ASCII letters matched in any case. No profile: the text is unchanged.
std::string redact_path(std::string_view text, const std::optional<std::string>& profile);

// Replaces the value behind "?key=" or "&key=" for the keys code, state,
// token, verifier, challenge and preview with "…".
std::string redact_query_secrets(std::string_view text);

}  // namespace tessaloom::logs
