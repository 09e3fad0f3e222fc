/*
 * Repair works by repeated validation: the good prefix is copied, one U+FFFD stands in for the
 * fault, and the scan resumes after it. Decoding to code points and path text both build on that
 * repaired string.
 */
#include "common/utf8_lossy.h"

#include "common/utf8_check.h"

namespace tessaloom {

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  // Only a first guess: a single bad byte grows to three.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto fault = find_utf8_fault(bytes);
    const std::size_t good = fault ? fault->valid_up_to : bytes.size();
    out.append(reinterpret_cast<const char*>(bytes.data()), good);
    if (!fault) break;
    out.append(kReplacement);
    // An incomplete sequence at the very end is one replacement for the rest.
    const std::size_t skip = fault->error_len == 0 ? bytes.size() - good : fault->error_len;
    // For "caf\xE9", good is 3 and the incomplete tail skips 1, leaving nothing. Each fault skips
    // at least one byte, so the loop ends.
    bytes = bytes.subspan(good + skip);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  return utf8_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::u32string decode_utf8_lossy(std::string_view bytes) {
  // Made well-formed first, every character then decodes.
  const std::string text = utf8_lossy(bytes);
  std::u32string out;
  // Code points never outnumber bytes.
  out.reserve(text.size());
  std::size_t length = 1;
  for (std::size_t at = 0; at < text.size(); at += length) {
    out.push_back(utf8_char_at(text, at, length).value_or(U'\uFFFD'));
  }
  return out;
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace tessaloom
