// What the system report reads about this machine on Linux: the
// distribution's name, the kernel, the processor, the memory and the
// graphics adapters that the kernel's DRM drivers expose.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/report_format.h"

namespace tessaloom::sysinfo {

struct SystemFacts {
  std::optional<std::string> pretty_name;
  std::optional<std::string> kernel_release;
  std::optional<std::string> cpu_model;
  std::uint32_t threads = 0;
  std::optional<std::uint64_t> memory_bytes;
  std::vector<SeenAdapter> adapters;
};

// PRETTY_NAME of an os-release file, unquoted; none when missing or empty.
std::optional<std::string> os_release_pretty_name(std::string_view os_release);
// The first "model name" of /proc/cpuinfo.
std::optional<std::string> cpuinfo_model_name(std::string_view cpuinfo);
// MemTotal of /proc/meminfo in bytes.
std::optional<std::uint64_t> meminfo_total_bytes(std::string_view meminfo);
// The number of processors in a CPU list such as "0-3,6,8-9".
std::uint32_t cpu_list_count(std::string_view list);
// The description of a PCI device from a pci.ids database.
std::optional<std::string> pci_ids_description(std::string_view pci_ids, std::uint32_t vendor, std::uint32_t device);

// Everything above, read from the files below `root` ("/" for this machine,
// a folder of fixtures in tests). What can't be read is left unset.
SystemFacts read_system_facts(const std::filesystem::path& root);

}  // namespace tessaloom::sysinfo
