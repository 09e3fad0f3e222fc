#include "common/utf8_lossy.h"

#include "common/utf8_check.h"

namespace tessaloom {

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto fault = find_utf8_fault(bytes);
    const std::size_t good = fault ? fault->valid_up_to : bytes.size();
    out.append(reinterpret_cast<const char*>(bytes.data()), good);
    if (!fault) break;
    out.append(kReplacement);
    // An incomplete sequence at the very end is one replacement for the rest.
    const std::size_t skip = fault->error_len == 0 ? bytes.size() - good : fault->error_len;
    bytes = bytes.subspan(good + skip);
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  return utf8_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace tessaloom
