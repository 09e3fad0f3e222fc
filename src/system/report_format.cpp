#include "system/report_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaloom::sysinfo {

std::string memory_text(std::uint64_t bytes) {
  const double gib = static_cast<double>(bytes) / 1073741824.0;
  if (gib >= 10) return fmt::format("{} GB", std::llround(gib));
  if (gib >= 1) {
    const long long tenths = std::llround(gib * 10);
    if (tenths % 10 != 0) return fmt::format("{:.1f} GB", static_cast<double>(tenths) / 10);
    return fmt::format("{} GB", tenths / 10);
  }
  return fmt::format("{} MB", std::llround(static_cast<double>(bytes) / 1048576.0));
}

std::string adapter_line(const GraphicsAdapter& adapter) {
  std::vector<std::string> details;
  if (adapter.dedicated_video_memory != 0) details.push_back(memory_text(adapter.dedicated_video_memory));
  if (adapter.driver) details.push_back(fmt::format("driver {}", *adapter.driver));
  if (details.empty()) return adapter.description;
  return fmt::format("{} ({})", adapter.description, fmt::join(details, ", "));
}

std::optional<std::string> graphics_line(const std::vector<SeenAdapter>& adapters) {
  std::vector<AdapterKey> seen;
  std::vector<std::string> parts;
  for (const auto& a : adapters) {
    if (std::find(seen.begin(), seen.end(), a.key) != seen.end()) continue;
    seen.push_back(a.key);
    parts.push_back(adapter_line(a.adapter));
  }
  if (parts.empty()) return std::nullopt;
  return fmt::format("graphics: {}", fmt::join(parts, "; "));
}

std::string system_line(const std::optional<std::string>& pretty_name, const std::optional<std::string>& kernel) {
  std::string_view name = pretty_name ? trim_space(*pretty_name) : std::string_view();
  std::string line(name.empty() ? std::string_view("Linux") : name);
  if (kernel) {
    const std::string_view release = trim_space(*kernel);
    if (!release.empty()) line += fmt::format(" (kernel {})", release);
  }
  return line;
}

std::string cpu_line(const std::optional<std::string>& model, std::uint32_t threads,
                     std::optional<std::uint64_t> memory_bytes) {
  std::string_view name = model ? trim_space(*model) : std::string_view();
  std::string line = fmt::format("CPU: {}", name.empty() ? std::string_view("unknown") : name);
  if (threads != 0) line += fmt::format(", {} threads", threads);
  line += "; memory: ";
  line += memory_bytes && *memory_bytes != 0 ? memory_text(*memory_bytes) : "unknown";
  return line;
}

std::string web_runtime_line(std::string_view version) {
  if (version.empty()) return "WebKitGTK's version unknown";
  return fmt::format("WebKitGTK {}", version);
}

namespace {

// Length of a white-space character at the start of `text`, or 0.
std::size_t space_at(std::string_view text) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return 0;
  if ((b(0) >= 0x09 && b(0) <= 0x0D) || b(0) == 0x20) return 1;
  if (text.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (text.size() >= 3) {
    const std::uint32_t cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    if ((b(0) & 0xF0) == 0xE0 && (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                                  cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000)) {
      return 3;
    }
  }
  return 0;
}

std::size_t space_before(std::string_view text) {
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
    if (text.size() >= n && space_at(text.substr(text.size() - n)) == n) return n;
  }
  return 0;
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  while (std::size_t n = space_at(text)) text.remove_prefix(n);
  while (std::size_t n = space_before(text)) text.remove_suffix(n);
  return text;
}

}  // namespace tessaloom::sysinfo
