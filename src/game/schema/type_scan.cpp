/*
 * Walks a section in fixed steps and keeps the places that look like a type record of the wanted
 * tag. Cheap tests on the bytes at hand come first; the name, and for structs the member array,
 * are looked up in the image only for what is left. Survivors are grouped by name, so one
 * candidate may hold several addresses.
 */
#include "game/schema/type_scan.h"

#include <algorithm>
#include <unordered_map>

#include "game/schema/type_records.h"

namespace tessaloom::game {
namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool is_identifier(std::string_view text) {
  if (text.empty() || !(is_ascii_letter(text[0]) || text[0] == '_')) return false;
  return std::all_of(text.begin() + 1, text.end(),
                     [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; });
}

std::vector<TypeCandidate> scan_type_records(const ExeImage& image, const ImageSection& section,
                                             std::uint32_t tag) {
  const u128 file_length = image.bytes.size();
  // Both ends are cut to the file, so a section that starts past its end gives an empty window.
  // The 128-bit sum keeps offset plus size from wrapping.
  const u128 end = std::min<u128>(u128{section.file_offset} + section.size, file_length);
  const u128 start = std::min<u128>(section.file_offset, end);
  const std::uint8_t* window = image.bytes.data() + static_cast<std::size_t>(start);
  const u128 window_length = end - start;

  std::vector<TypeCandidate> candidates;
  std::unordered_map<std::string, std::size_t> by_name;
  // The whole record must fit, which lets the reads below use fixed offsets without checks of
  // their own. A window of 96 bytes gives one position, 104 bytes give two.
  for (u128 g = 0; g + kScanRecordBytes <= window_length; g += kScanStep) {
    const std::uint8_t* p = window + static_cast<std::size_t>(g);
    if (load_le(p, 4) != tag) continue;
    const std::uint64_t name_length = load_le(p + 16, 8);
    if (name_length < 1 || name_length > kMaxScanNameLength) continue;
    if (load_le(p + 8, 8) > kMaxScanTypeSize) continue;
    const u128 address = section.va + g;
    if (address > UINT64_MAX) continue;  // a record no address can reach
    const auto name = read_at(image, load_le(p + 24, 8), name_length);
    if (!name) continue;
    // An identifier is ASCII, which is also valid UTF-8.
    const std::string_view text(reinterpret_cast<const char*>(name->data()), name->size());
    if (!is_identifier(text)) continue;
    if (tag == kTagStruct) {
      const std::uint64_t count = load_le(p + 64, 8);
      if (count > kMaxScanMemberCount) continue;
      // Three members need 192 bytes within one section. With no members the array address is
      // ignored.
      if (count != 0 && !inside_one_section(image, load_le(p + 72, 8), u128{count} * kMemberRecordSize)) {
        continue;
      }
    }
    // The index offered is the one a new candidate is about to get, so the push must follow at
    // once when the name is fresh. Positions only rise, which keeps each address list ascending.
    const auto [it, fresh] = by_name.try_emplace(std::string(text), candidates.size());
    if (fresh) candidates.push_back({std::string(text), {}});
    candidates[it->second].addresses.push_back(static_cast<std::uint64_t>(address));
  }
  return candidates;
}

}  // namespace tessaloom::game
