// Where the update check asks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaloom::update {

inline constexpr std::string_view kEndpointPath = "/api/update/{{target}}/{{arch}}/{{current_version}}";
// This build's names for the endpoint's placeholders and its download.
inline constexpr std::string_view kTarget = "linux";
inline constexpr std::string_view kArch = "x86_64";
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

// The override address when overrides are allowed, else `api_url` followed
// by the endpoint's path; with `preview` (not empty) as the form-encoded
// query pair preview={value}. None when the address doesn't parse.
std::optional<std::string> update_endpoint(bool allow_override, const std::optional<std::string>& override_address,
                                           const std::optional<std::string>& preview, std::string_view api_url);

// The endpoint with its placeholders, written plainly or percent-encoded,
// filled in for this build and `version`.
std::string fill_placeholders(std::string url, std::string_view version);

}  // namespace tessaloom::update
