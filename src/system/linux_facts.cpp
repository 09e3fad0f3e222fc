/*
 * Gathers facts about a Linux machine from text files in /proc, /sys, /etc and /usr below a given
 * root. read_system_facts builds the paths, read_text fetches a bounded number of bytes, and
 * parsers that take plain text turn them into values, so they can be tested without files.
 * Adapters take a longer way: the DRM class folder gives the cards, each card's device folder
 * gives its PCI ids, and the pci.ids database turns those into a name. Failures travel as empty
 * optionals, or as 0 for a count, so one unreadable file leaves the other facts intact.
 */
#include "system/linux_facts.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace tessaloom::sysinfo {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxRead = 4 << 20;  // /proc/cpuinfo of a large machine stays well below

// Gives nothing when the file can't be opened, but an empty string for an empty file. It reads
// until the data ends instead of asking for the size, because files in /proc report a size of 0.
std::optional<std::string> read_text(const fs::path& path, std::size_t limit = kMaxRead) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Never more than `limit` bytes are read; a longer file is cut there.
  std::string text;
  char chunk[8192];
  while (text.size() < limit) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, limit - text.size())));
    // A short last read puts the stream in a failed state yet still delivers bytes, so the loop
    // goes by gcount and not by the stream's state.
    if (in.gcount() <= 0) break;
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return text;
}

// Calls f with each line, without its newline, until f returns false. A final newline yields no
// extra empty line.
template <class F>
void each_line(std::string_view text, F&& f) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (!f(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// The whole text must be the number once white space is trimmed: "0-DP-1" fails, and so does a
// value too large for T. from_chars takes no "0x" prefix, so base 16 drops it first.
template <class T>
std::optional<T> parse_number(std::string_view text, int base = 10) {
  text = trim_space(text);
  if (base == 16 && (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X")) text.remove_prefix(2);
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string unquote(std::string_view value) {
  value = trim_space(value);
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    return std::string(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Between double quotes a backslash drops out only before one of these four characters;
      // before another it stays in the text.
      if (value[i] == '\\' && i + 1 < value.size() && std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos) {
        ++i;
      }
      out.push_back(value[i]);
    }
    return out;
  }
  return std::string(value);
}

std::optional<std::uint32_t> hex_file(const fs::path& path) {
  auto text = read_text(path, 64);
  if (!text) return std::nullopt;
  return parse_number<std::uint32_t>(*text, 16);
}

// Cards of the DRM class ("card0", "card1" ...), not their connectors
// ("card0-DP-1") or render nodes, in the kernel's order.
std::vector<std::pair<unsigned, fs::path>> drm_cards(const fs::path& drm) {
  std::vector<std::pair<unsigned, fs::path>> cards;
  std::error_code ec;
  for (fs::directory_iterator it(drm, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("card", 0) != 0) continue;
    if (auto n = parse_number<unsigned>(std::string_view(name).substr(4)); n && name.size() > 4) {
      cards.emplace_back(*n, it->path());
    }
  }
  // Directory order is unspecified. Sorting by number puts card2 before card10, which sorting by
  // name would not.
  std::sort(cards.begin(), cards.end());
  return cards;
}

std::optional<std::string> pci_description(const fs::path& root, std::uint32_t vendor, std::uint32_t device) {
  // These paths stay relative, as a leading slash would make operator/ discard root. The first
  // database that opens decides, even if it doesn't list the device.
  for (const char* database : {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"}) {
    if (auto ids = read_text(root / database, 16 << 20)) return pci_ids_description(*ids, vendor, device);
  }
  return std::nullopt;
}

std::vector<SeenAdapter> read_adapters(const fs::path& root) {
  std::vector<SeenAdapter> adapters;
  for (const auto& [number, card] : drm_cards(root / "sys/class/drm")) {
    const fs::path device = card / "device";
    // Only PCI devices carry a vendor id; the firmware framebuffers and
    // software renderers (simpledrm, vkms, vgem) are platform devices.
    auto vendor = hex_file(device / "vendor");
    auto id = hex_file(device / "device");
    if (!vendor || !id) continue;
    SeenAdapter seen;
    seen.key.vendor = *vendor;
    seen.key.device = *id;
    // With 0x1da2 and 0xe445 this gives 0x1da2e445. The mask keeps the lower half from spilling
    // into the vendor's, and an unreadable half counts as 0.
    seen.key.subsystem = hex_file(device / "subsystem_vendor").value_or(0) << 16 |
                         (hex_file(device / "subsystem_device").value_or(0) & 0xFFFF);
    seen.key.revision = hex_file(device / "revision").value_or(0);

    GraphicsAdapter& adapter = seen.adapter;
    adapter.description = pci_description(root, *vendor, *id).value_or(fmt::format("PCI {:04x}:{:04x}", *vendor, *id));
    if (auto vram = read_text(device / "mem_info_vram_total", 64)) {
      adapter.dedicated_video_memory = parse_number<std::uint64_t>(*vram).value_or(0);
    }
    std::error_code ec;
    // Only the last component of the link's target is used, as the driver's name. Without a link
    // ec is set and the driver stays unset.
    const fs::path driver = fs::read_symlink(device / "driver", ec);
    if (!ec && !driver.filename().empty()) {
      std::string text = driver.filename().string();
      if (auto version = read_text(root / "sys/module" / text / "version", 256)) {
        const std::string_view v = trim_space(*version);
        if (!v.empty()) text += fmt::format(" {}", v);
      }
      adapter.driver = std::move(text);
    }
    adapters.push_back(std::move(seen));
  }
  return adapters;
}

}  // namespace

// The first PRETTY_NAME line settles the result, even a blank one. Trimming again after unquoting
// makes a quoted run of spaces count as blank.
std::optional<std::string> os_release_pretty_name(std::string_view os_release) {
  std::optional<std::string> name;
  each_line(os_release, [&](std::string_view line) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) return true;
    std::string value = unquote(line.substr(12));
    if (!trim_space(value).empty()) name = std::string(trim_space(value));
    return false;
  });
  return name;
}

std::optional<std::string> cpuinfo_model_name(std::string_view cpuinfo) {
  std::optional<std::string> model;
  each_line(cpuinfo, [&](std::string_view line) {
    const std::size_t colon = line.find(':');
    // Keys may be padded with tabs before the colon, so the trimmed key is compared whole and
    // "model" alone doesn't match.
    if (colon == std::string_view::npos || trim_space(line.substr(0, colon)) != "model name") return true;
    const std::string_view value = trim_space(line.substr(colon + 1));
    if (!value.empty()) model = std::string(value);
    return false;
  });
  return model;
}

std::optional<std::uint64_t> meminfo_total_bytes(std::string_view meminfo) {
  std::optional<std::uint64_t> bytes;
  each_line(meminfo, [&](std::string_view line) {
    if (line.rfind("MemTotal:", 0) != 0) return true;
    std::string_view value = trim_space(line.substr(9));
    if (value.size() > 2 && value.substr(value.size() - 2) == "kB") value.remove_suffix(2);
    // The upper bound keeps the multiplication by 1024 from wrapping, and a total of 0 counts as
    // unknown.
    if (auto kib = parse_number<std::uint64_t>(value); kib && *kib != 0 && *kib <= UINT64_MAX / 1024) {
      bytes = *kib * 1024;
    }
    return false;
  });
  return bytes;
}

// Adds up the ranges: "0-3,6,8-9" gives 4 + 1 + 2 = 7. One malformed or reversed part makes the
// whole result 0, which cpu_line leaves out.
std::uint32_t cpu_list_count(std::string_view list) {
  std::uint64_t count = 0;
  list = trim_space(list);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view part = list.substr(0, comma);
    const std::size_t dash = part.find('-');
    auto first = parse_number<std::uint32_t>(part.substr(0, dash));
    auto last = dash == std::string_view::npos ? first : parse_number<std::uint32_t>(part.substr(dash + 1));
    if (!first || !last || *last < *first) return 0;
    // Widened to 64 bits because "0-4294967295" holds one processor more than 32 bits can count;
    // the return then gives 0 for it.
    count += std::uint64_t(*last) - *first + 1;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return count > UINT32_MAX ? 0 : static_cast<std::uint32_t>(count);
}

// Scans in two phases: up to the vendor's unindented line, then through the tab-indented lines
// below it. A known vendor without the device still yields its name followed by "device" and the
// id.
std::optional<std::string> pci_ids_description(std::string_view pci_ids, std::uint32_t vendor, std::uint32_t device) {
  const std::string vendor_id = fmt::format("{:04x}", vendor);
  const std::string device_id = fmt::format("{:04x}", device);
  std::optional<std::string> vendor_name;
  std::optional<std::string> found;
  each_line(pci_ids, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return true;
    if (!vendor_name) {
      if (line.substr(0, 4) == vendor_id && line.size() > 4 && (line[4] == ' ' || line[4] == '\t')) {
        vendor_name = std::string(trim_space(line.substr(4)));
      }
      return true;
    }
    if (line[0] != '\t') return false;  // the next vendor: the device isn't listed
    // Two tabs mark a subsystem entry, whose first id is a vendor's and must not be taken for a
    // device.
    if (line.size() > 1 && line[1] != '\t' && line.substr(1, 4) == device_id) {
      found = fmt::format("{} {}", *vendor_name, trim_space(line.substr(5)));
      return false;
    }
    return true;
  });
  if (found) return found;
  if (vendor_name) return fmt::format("{} device {}", *vendor_name, device_id);
  return std::nullopt;
}

SystemFacts read_system_facts(const fs::path& root) {
  SystemFacts facts;
  auto os_release = read_text(root / "etc/os-release");
  // The second path is tried only if the first file can't be opened, not if it lacks a name.
  if (!os_release) os_release = read_text(root / "usr/lib/os-release");
  if (os_release) facts.pretty_name = os_release_pretty_name(*os_release);
  if (auto release = read_text(root / "proc/sys/kernel/osrelease", 256)) {
    const std::string_view r = trim_space(*release);
    if (!r.empty()) facts.kernel_release = std::string(r);
  }
  if (auto cpuinfo = read_text(root / "proc/cpuinfo")) facts.cpu_model = cpuinfo_model_name(*cpuinfo);
  if (auto online = read_text(root / "sys/devices/system/cpu/online", 4096)) facts.threads = cpu_list_count(*online);
  if (auto meminfo = read_text(root / "proc/meminfo")) facts.memory_bytes = meminfo_total_bytes(*meminfo);
  facts.adapters = read_adapters(root);
  return facts;
}

}  // namespace tessaloom::sysinfo
