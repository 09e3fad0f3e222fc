/*
 * Finds the game by turning environment folders into Steam roots, roots into libraries, and
 * libraries into a manifest, a folder and an executable, stopping at the first library that has
 * it. Each stage keeps its order, since the first match wins, and folders reached by two spellings
 * are dropped through their resolved identity. The result carries the library list along, which
 * saved_games_folder then walks to find the Proton prefix. Missing or unreadable files and folders
 * count as "not here" and let the search go on.
 */
#include "platform/steam_paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/vdf.h"

namespace tessaloom::platform {
namespace fs = std::filesystem;
namespace {

// An install folder listing this long is not a game folder worth scanning.
constexpr int kFolderScanLimit = 4096;

// The error_code overload makes a missing or unreachable path false instead of throwing.
bool names_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool holds_regular_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Folds only A to Z, whatever the locale; bytes outside ASCII must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A manifest's install folder must name one folder inside steamapps/common.
bool is_single_folder_name(std::string_view name) {
  // An empty name or "." would mean steamapps/common itself, ".." would mean steamapps, and a NUL
  // would cut the path short when it is passed as a C string.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Two spellings of one folder (a link and its target) are tried once.
fs::path identity(const fs::path& path) {
  // weakly_canonical resolves links in the part of the path that exists and keeps the rest, so a
  // folder that isn't there still gets an identity. If resolving fails, the purely textual form
  // has to do.
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// The identity goes into `seen` only for comparing; `list` gets the path as the caller spelled it,
// so the first spelling of a folder is the one reported.
void add_once(std::vector<fs::path>& seen, std::vector<fs::path>& list, const fs::path& path) {
  const fs::path id = identity(path);
  for (const auto& known : seen) {
    if (known == id) return;
  }
  seen.push_back(id);
  list.push_back(path);
}

// A variable that is set but empty gives the same empty path as one that is unset.
fs::path from_env(const char* name) {
  const char* value = std::getenv(name);
  return value ? fs::path(value) : fs::path();
}

}  // namespace

SteamEnvironment steam_environment() {
  SteamEnvironment env;
  env.home = from_env("HOME");
  env.xdg_data_home = from_env("XDG_DATA_HOME");
  return env;
}

std::optional<fs::path> default_steam_root(const SteamEnvironment& env) {
  if (env.xdg_data_home.is_absolute()) return env.xdg_data_home / "Steam";
  if (!env.home.empty()) return env.home / ".local" / "share" / "Steam";
  return std::nullopt;
}

std::vector<fs::path> steam_root_candidates(const SteamEnvironment& env) {
  std::vector<fs::path> candidates;
  if (!env.home.empty()) {
    candidates.push_back(env.home / ".steam" / "root");
    candidates.push_back(env.home / ".steam" / "steam");
  }
  if (auto native = default_steam_root(env)) candidates.push_back(*native);
  if (!env.home.empty()) {
    candidates.push_back(env.home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam");
  }
  return candidates;
}

std::vector<fs::path> library_roots(const fs::path& steam_root) {
  std::vector<fs::path> roots{steam_root};
  const auto text = read_steam_text_file(steam_root / "steamapps" / "libraryfolders.vdf");
  if (!text) return roots;
  for (const auto& value : vdf_values(*text, "path")) {
    // The Steam root already fills one place, so ">" lets kLibraryLimit entries of the list in:
    // with 64 of them the size is 65 and the loop stops. Skipped relative paths don't count.
    if (roots.size() > kLibraryLimit) break;
    // A relative path would be taken against whatever folder this process
    // happens to run in; Steam writes absolute ones.
    const fs::path root(value);
    if (root.is_absolute()) roots.push_back(root);
  }
  return roots;
}

std::optional<fs::path> game_executable_in(const fs::path& folder) {
  fs::path exact = folder / kGameExecutable;
  if (holds_regular_file(exact)) return exact;
  // Proton keeps the Windows names, whose case Windows ignores.
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  int seen = 0;
  // A folder that can't be opened sets `ec` and skips the loop; a failing step ends it, again
  // without an exception.
  for (; !ec && it != fs::directory_iterator() && seen < kFolderScanLimit; it.increment(ec), ++seen) {
    const fs::path& entry = it->path();
    if (ascii_iequal(entry.filename().native(), kGameExecutable) && holds_regular_file(entry)) return entry;
  }
  return std::nullopt;
}

std::optional<GameInstallation> game_in_library(const fs::path& library) {
  const auto manifest =
      read_steam_text_file(library / "steamapps" / ("appmanifest_" + std::string(kSteamAppId) + ".acf"));
  if (!manifest) return std::nullopt;
  const auto names = vdf_values(*manifest, "installdir");
  // Only the first "installdir" counts. The default name stands in for a missing key, not for an
  // empty value, which the check below refuses.
  const std::string name = names.empty() ? std::string(kGameFolderName) : names.front();
  if (!is_single_folder_name(name)) return std::nullopt;
  const fs::path folder = library / "steamapps" / "common" / name;
  auto executable = game_executable_in(folder);
  if (!executable) return std::nullopt;
  // The library list stays empty here; find_game_installation fills it in.
  return GameInstallation{library, folder, std::move(*executable), {}};
}

std::optional<GameInstallation> find_game_installation(const SteamEnvironment& env) {
  const auto fallback = default_steam_root(env);
  std::vector<fs::path> seen;
  std::vector<fs::path> steam_roots;
  for (const auto& candidate : steam_root_candidates(env)) {
    if (names_directory(candidate)) add_once(seen, steam_roots, candidate);
  }
  // The default root is taken here without checking that it exists; library_roots then yields at
  // least the root itself.
  if (steam_roots.empty() && fallback) steam_roots.push_back(*fallback);

  // The Steam roots are libraries too. Without this reset add_once would take each of them for a
  // duplicate and leave it out.
  seen.clear();
  std::vector<fs::path> libraries;
  for (const auto& steam_root : steam_roots) {
    for (const auto& library : library_roots(steam_root)) add_once(seen, libraries, library);
  }
  for (const auto& library : libraries) {
    if (auto found = game_in_library(library)) {
      found->libraries = libraries;
      return found;
    }
  }

  // Reached when no library had the game, for example because a manifest names a folder without
  // the executable. The default folder is tried regardless of what a manifest says.
  if (!fallback) return std::nullopt;
  const fs::path folder = *fallback / "steamapps" / "common" / kGameFolderName;
  auto executable = game_executable_in(folder);
  if (!executable) return std::nullopt;
  return GameInstallation{*fallback, folder, std::move(*executable), std::move(libraries)};
}

std::optional<GameInstallation> find_game_installation() { return find_game_installation(steam_environment()); }

std::optional<fs::path> find_game_folder() {
  auto found = find_game_installation();
  if (!found) return std::nullopt;
  return std::move(found->folder);
}

fs::path prefix_user_folder(const fs::path& library) {
  return library / "steamapps" / "compatdata" / kSteamAppId / "pfx" / "drive_c" / "users" / "steamuser";
}

std::optional<fs::path> saved_games_folder(const GameInstallation& installation) {
  std::vector<fs::path> candidates{installation.library};
  for (const auto& library : installation.libraries) {
    // The search's list normally holds the game's own library as well; comparing identities keeps
    // it from being tried again under another spelling.
    if (identity(library) != identity(installation.library)) candidates.push_back(library);
  }
  for (const auto& library : candidates) {
    const fs::path user = prefix_user_folder(library);
    if (names_directory(user)) return user / "Saved Games" / kGameFolderName;
  }
  return std::nullopt;
}

std::optional<fs::path> saved_games_folder() {
  auto found = find_game_installation();
  if (!found) return std::nullopt;
  return saved_games_folder(*found);
}

}  // namespace tessaloom::platform
