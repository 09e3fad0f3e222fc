// The pure formatting of the system report's lines, so each rule is tested
// apart from the machine it runs on.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/white_space.h"

namespace tessaloom::sysinfo {

// A size as "16 GB", "7.9 GB" or "512 MB" (GB = 2^30 bytes, MB = 2^20).
std::string memory_text(std::uint64_t bytes);

struct GraphicsAdapter {
  std::string description;
  std::uint64_t dedicated_video_memory = 0;  // bytes; 0 when the driver doesn't say
  std::optional<std::string> driver;         // the kernel driver's name, with its version when it has one
};

// "{description} ({memory}, driver {driver})", leaving out what isn't known.
std::string adapter_line(const GraphicsAdapter& adapter);

// What makes two adapters the same: their PCI vendor, device, subsystem and
// revision. The first adapter with a key stands for all that share it.
struct AdapterKey {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  std::uint32_t subsystem = 0;  // subsystem vendor << 16 | subsystem device
  std::uint32_t revision = 0;
  friend bool operator==(const AdapterKey&, const AdapterKey&) = default;
};

struct SeenAdapter {
  AdapterKey key;
  GraphicsAdapter adapter;
};

// "graphics: a; b" with each key once, in the order seen; none when empty.
std::optional<std::string> graphics_line(const std::vector<SeenAdapter>& adapters);

// "{PRETTY_NAME} (kernel {release})"; "Linux" without a name.
std::string system_line(const std::optional<std::string>& pretty_name, const std::optional<std::string>& kernel);

// "CPU: {model}, {threads} threads; memory: {memory}", "unknown" for what
// can't be read; no thread part for a count of 0.
std::string cpu_line(const std::optional<std::string>& model, std::uint32_t threads,
                     std::optional<std::uint64_t> memory_bytes);

// "WebKitGTK {major.minor.micro}".
std::string web_runtime_line(std::string_view version);

// Unicode white space trimmed from both ends.
inline std::string_view trim_space(std::string_view text) { return trim_white_space(text); }

}  // namespace tessaloom::sysinfo
