/*
 * Decides whether a text is an acceptable screenshot URL without decoding the whole image. Prefix
 * and length come first, then every symbol and the padding, and last the first 12 bytes, which are
 * decoded to look for the box type and brand.
 */
#include "levels/screenshot_url.h"

#include <array>
#include <cstdint>

namespace tessaloom::levels {
namespace {

constexpr std::int8_t kNotBase64 = -1;

// All 256 byte values have an entry, so any character cast to unsigned char is a valid index.
constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kNotBase64;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kDecode = make_decode_table();

}  // namespace

bool is_screenshot_data_url(std::string_view text) {
  if (!text.starts_with(kScreenshotPrefix)) return false;
  const std::string_view payload = text.substr(kScreenshotPrefix.size());
  // Past this line the payload has at least four characters, which the reads from its end below
  // rely on.
  if (payload.size() > kMaxScreenshotPayload || payload.empty() || payload.size() % 4 != 0) return false;

  std::size_t padding = 0;
  // At most two '=' count as padding; a third falls among the symbols and is refused there.
  if (payload.back() == '=') padding = payload[payload.size() - 2] == '=' ? 2 : 1;
  const std::size_t symbols = payload.size() - padding;
  for (std::size_t i = 0; i < symbols; ++i) {
    if (kDecode[static_cast<unsigned char>(payload[i])] == kNotBase64) return false;
  }
  // Canonical form: the bits of the last symbol that carry no byte are zero.
  const auto last = kDecode[static_cast<unsigned char>(payload[symbols - 1])];
  // With one '=', three symbols give 18 bits for 2 bytes, leaving 2 spare; with two, 12 bits for 1
  // byte leave 4.
  if (padding == 1 && (last & 0x03) != 0) return false;
  if (padding == 2 && (last & 0x0F) != 0) return false;

  const std::size_t bytes = payload.size() / 4 * 3 - padding;
  // The length check alone isn't enough: the longest payload it passes, 699052 characters, holds
  // 524289 bytes when unpadded.
  if (bytes < 8 || bytes > kMaxScreenshotBytes) return false;
  if (bytes < 12) return false;  // too short to hold the box's size, type and brand

  // The first 12 bytes come from the first 16 symbols, none of them padding
  // since there are at least 12 bytes.
  std::array<unsigned char, 12> head{};
  for (std::size_t group = 0; group < 4; ++group) {
    std::uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = payload[group * 4 + k];
      bits = (bits << 6) | (c == '=' ? 0u : static_cast<std::uint32_t>(kDecode[static_cast<unsigned char>(c)]));
    }
    head[group * 3] = static_cast<unsigned char>(bits >> 16);
    head[group * 3 + 1] = static_cast<unsigned char>(bits >> 8);
    head[group * 3 + 2] = static_cast<unsigned char>(bits);
  }
  const std::string_view box(reinterpret_cast<const char*>(head.data()), head.size());
  if (box.substr(4, 4) != "ftyp") return false;
  const std::string_view brand = box.substr(8, 4);
  return brand == "avif" || brand == "avis";
}

}  // namespace tessaloom::levels
