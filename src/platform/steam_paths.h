// Where Steam keeps the game on Linux: Steam's root folders, their library
// lists and app manifests, the game's folder, and the game's Saved Games
// folder inside its Proton prefix. Plain blocking functions without state;
// none of them logs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaloom::platform {

// The game's executable name, all lower case: what marks a folder as the
// game's installation and what its process is called.
inline constexpr std::string_view kGameExecutable = "gloamreach.exe";
inline constexpr std::string_view kSteamAppId = "731950";
// The install folder when the manifest names none, and the game's folder
// under Saved Games.
inline constexpr std::string_view kGameFolderName = "Gloamreach";
// At most this many library roots are taken from one library list.
inline constexpr std::size_t kLibraryLimit = 64;

// What the search reads from the environment. An empty path means unset.
struct SteamEnvironment {
  std::filesystem::path home;
  std::filesystem::path xdg_data_home;  // only an absolute XDG_DATA_HOME counts
};

// HOME and XDG_DATA_HOME of this process.
SteamEnvironment steam_environment();

// Where Steam's root may be, in the order they are tried: ~/.steam/root,
// ~/.steam/steam, $XDG_DATA_HOME/Steam (~/.local/share/Steam by default)
// and the Flatpak build's data folder.
std::vector<std::filesystem::path> steam_root_candidates(const SteamEnvironment& env);

// The native build's default root, $XDG_DATA_HOME/Steam; none without a
// home or data folder.
std::optional<std::filesystem::path> default_steam_root(const SteamEnvironment& env);

// The library roots of one Steam root: the root itself, then every absolute
// "path" of its steamapps/libraryfolders.vdf in file order.
std::vector<std::filesystem::path> library_roots(const std::filesystem::path& steam_root);

struct GameInstallation {
  std::filesystem::path library;     // the Steam library root that holds it
  std::filesystem::path folder;      // the folder that holds the executable
  std::filesystem::path executable;  // the executable itself, as named on disk
  // Every library the search went through, in its order: Steam may keep the
  // game's Proton prefix in another library than the game's own.
  std::vector<std::filesystem::path> libraries{};
};

// The game in one library: its manifest's install folder (or the default
// name) below steamapps/common, when that folder holds the executable.
std::optional<GameInstallation> game_in_library(const std::filesystem::path& library);

// The game in a folder: the executable as a regular file (links followed),
// its name compared without regard to ASCII case.
std::optional<std::filesystem::path> game_executable_in(const std::filesystem::path& folder);

// The search: every existing Steam root (or the default one when none
// exists) with its libraries, then the default install folder.
std::optional<GameInstallation> find_game_installation(const SteamEnvironment& env);
std::optional<GameInstallation> find_game_installation();
std::optional<std::filesystem::path> find_game_folder();

// The Proton prefix's user folder below a library:
// <library>/steamapps/compatdata/731950/pfx/drive_c/users/steamuser.
std::filesystem::path prefix_user_folder(const std::filesystem::path& library);

// The game's Saved Games folder, "Saved Games/Gloamreach" in the user folder
// of the first prefix that has one, looking in the game's own library first
// and then in the others. None when no library has it: the game never ran,
// and writing there would leave a partial prefix. The save folder itself
// need not exist.
std::optional<std::filesystem::path> saved_games_folder(const GameInstallation& installation);
// The same for the installation the search finds; none without one.
std::optional<std::filesystem::path> saved_games_folder();

}  // namespace tessaloom::platform
