#include "update/program_path.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

namespace tessaloom::update {
namespace {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool is_link(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Where a shell would have found `name` on `path_list`, as it found it.
std::vector<std::filesystem::path> on_path(std::string_view name, const std::filesystem::path& start_folder,
                                           std::string_view path_list) {
  std::vector<std::filesystem::path> found;
  while (true) {
    const auto colon = path_list.find(':');
    const auto entry = path_list.substr(0, colon);
    // An empty entry is the current folder.
    const std::filesystem::path folder = entry.empty() ? start_folder : std::filesystem::path(entry);
    found.push_back(folder / name);
    if (colon == std::string_view::npos) break;
    path_list.remove_prefix(colon + 1);
  }
  return found;
}

}  // namespace

std::filesystem::path program_path(const std::filesystem::path& exe, std::string_view argv0,
                                   const std::filesystem::path& start_folder, std::string_view path_list) {
  if (argv0.empty()) return exe;
  std::vector<std::filesystem::path> candidates;
  if (argv0.find('/') != std::string_view::npos) {
    candidates.push_back(start_folder / std::filesystem::path(argv0));
  } else {
    candidates = on_path(argv0, start_folder, path_list);
  }
  for (const auto& candidate : candidates) {
    if (!candidate.is_absolute()) continue;
    const auto normal = candidate.lexically_normal();
    // A program found by a link of the user's own lies where the link leads.
    if (!same_file(normal, exe) || is_link(normal)) continue;
    return normal;
  }
  return exe;
}

}  // namespace tessaloom::update
