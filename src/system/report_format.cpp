/*
 * Turns facts already read into the report's lines, without touching the machine. adapter_line
 * uses memory_text for video memory and graphics_line joins the adapters' lines, while cpu_line
 * uses memory_text for main memory. Missing or blank values are left out or replaced by a fixed
 * word, so callers needn't check them first.
 */
#include "system/report_format.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tessaloom::sysinfo {

std::string memory_text(std::uint64_t bytes) {
  const double gib = static_cast<double>(bytes) / 1073741824.0;
  // The unit and precision are chosen before rounding: 15.56 GiB gives "16 GB", while 9.97 GiB
  // goes on to the next branch.
  if (gib >= 10) return fmt::format("{} GB", std::llround(gib));
  if (gib >= 1) {
    // Rounding to whole tenths first lets 7.96 GiB become 80 tenths and print as "8 GB" instead of
    // "8.0 GB".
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
    // Compares keys and not descriptions, so two different cards with the same name both stay.
    // Identical cards appear once, with the first one's details.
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
  // A total of 0 is treated like a missing one, so the line doesn't claim "0 MB".
  line += memory_bytes && *memory_bytes != 0 ? memory_text(*memory_bytes) : "unknown";
  return line;
}

std::string web_runtime_line(std::string_view version) {
  if (version.empty()) return "WebKitGTK's version unknown";
  return fmt::format("WebKitGTK {}", version);
}

}  // namespace tessaloom::sysinfo
