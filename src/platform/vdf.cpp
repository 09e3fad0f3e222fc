/*
 * Reads Steam's text files whole and picks values out of them line by line, without building the
 * nested structure: a key matches in whatever block it stands. vdf_values splits the text into
 * views and has each line matched against the quoted key. The views point into the caller's text,
 * the returned values are copies.
 */
#include "platform/vdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tessaloom::platform {

std::optional<std::string> read_steam_text_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::string bytes;
    char chunk[16384];
    bool failed = false;
    // May overshoot the limit by up to a chunk; such a file is then refused whole, not cut. One of
    // exactly the limit still passes, as the next read returns nothing.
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
  // "a\r\nb" gives "a" and "b"; "a\n" gives only "a", without an empty last line.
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

std::optional<std::string> vdf_quoted_value(std::string_view line, std::string_view quoted_key) {
  line = trim_unicode_space(line);
  if (!line.starts_with(quoted_key)) return std::nullopt;
  const std::string_view rest = trim_unicode_space(line.substr(quoted_key.size()));
  // The length check keeps a lone quote from serving as both ends.
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return std::nullopt;
  const std::string_view inner = rest.substr(1, rest.size() - 2);
  std::string value;
  value.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    value.push_back(inner[i]);
    // Only a doubled backslash is undone: C:\\Games becomes C:\Games, while other escapes stay as
    // written.
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
  }
  return value;
}

std::vector<std::string> vdf_values(std::string_view text, std::string_view key) {
  std::string quoted;
  quoted.reserve(key.size() + 2);
  // With its closing quote in the pattern, "path" can't match "pathX".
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
