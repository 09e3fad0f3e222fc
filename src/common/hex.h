// Bytes as lower-case hexadecimal text, two digits per byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tessaloom {

// Appends each byte of `bytes`, in order, as two zero-padded lower-case
// hexadecimal digits. An empty run appends nothing.
void hex_lower(std::span<const std::uint8_t> bytes, std::string& out);

}  // namespace tessaloom
