#include "platform/vdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tessaloom::platform {
namespace {

constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

// The code point whose UTF-8 form starts at `at`, and its length in bytes;
// kInvalid (length 1) for a byte that doesn't start a well-formed sequence.
std::uint32_t decode_at(std::string_view s, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  length = 1;
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return lead;
  std::size_t need = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    need = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    need = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    need = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return kInvalid;
  }
  if (at + need >= s.size()) return kInvalid;
  for (std::size_t i = 1; i <= need; ++i) {
    const std::uint8_t next = byte(at + i);
    if ((next & 0xC0) != 0x80) return kInvalid;
    cp = (cp << 6) | (next & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
  length = need + 1;
  return cp;
}

// Unicode's White_Space property.
bool is_unicode_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size(); at += length) {
    if (decode_at(text, at, length) == kInvalid) return false;
  }
  return true;
}

std::optional<std::string> read_steam_text_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string bytes;
    char chunk[16384];
    bool failed = false;
    while (bytes.size() <= kSteamTextFileLimit) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
    if (!failed && bytes.size() <= kSteamTextFileLimit && is_valid_utf8(bytes)) text = std::move(bytes);
  }
  ::close(fd);
  return text;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t length = 0;
  while (!text.empty() && is_unicode_space(decode_at(text, 0, length))) text.remove_prefix(length);
  while (!text.empty()) {
    // Step back over at most three continuation bytes to the last character's start.
    std::size_t start = text.size() - 1;
    for (int i = 0; i < 3 && start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80; ++i) --start;
    const std::uint32_t cp = decode_at(text, start, length);
    if (start + length != text.size() || !is_unicode_space(cp)) break;
    text.remove_suffix(length);
  }
  return text;
}

std::optional<std::string> vdf_quoted_value(std::string_view line, std::string_view quoted_key) {
  line = trim_unicode_space(line);
  if (!line.starts_with(quoted_key)) return std::nullopt;
  const std::string_view rest = trim_unicode_space(line.substr(quoted_key.size()));
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return std::nullopt;
  const std::string_view inner = rest.substr(1, rest.size() - 2);
  std::string value;
  value.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    value.push_back(inner[i]);
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
  }
  return value;
}

std::vector<std::string> vdf_values(std::string_view text, std::string_view key) {
  std::string quoted;
  quoted.reserve(key.size() + 2);
  quoted.push_back('"');
  quoted.append(key);
  quoted.push_back('"');
  std::vector<std::string> values;
  for (const std::string_view line : split_lines(text)) {
    if (auto value = vdf_quoted_value(line, quoted)) values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace tessaloom::platform
