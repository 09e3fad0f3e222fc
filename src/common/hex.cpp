/*
 * Looks up each byte's high four bits, then its low four: 0x7b gives "7", then "b".
 */
#include "common/hex.h"

namespace tessaloom {

void hex_lower(std::span<const std::uint8_t> bytes, std::string& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.reserve(out.size() + 2 * bytes.size());
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
}

}  // namespace tessaloom
