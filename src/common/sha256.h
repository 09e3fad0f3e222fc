// SHA-256 digests as lower-case hexadecimal text (64 digits).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaloom {

std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

}  // namespace tessaloom
