// The synthetic Steam tree: a temporary home holding Steam's root folder,
// library lists, app manifests and game folders, so the installation search
// runs on real files and never on the real home.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/steam_paths.h"
#include "testing/save_trees.h"

namespace tessaloom::testing {

class SteamTree {
 public:
  SteamTree();  // a fresh temporary home, removed again at the end
  ~SteamTree();
  SteamTree(const SteamTree&) = delete;
  SteamTree& operator=(const SteamTree&) = delete;

  const std::filesystem::path& home() const { return home_; }
  // The search's view of this home: HOME set, XDG_DATA_HOME unset.
  platform::SteamEnvironment environment() const { return {home_, {}}; }
  // ~/.local/share/Steam, the native build's root.
  std::filesystem::path native_root() const { return home_ / ".local" / "share" / "Steam"; }

  // Writes `text` to `path`, making the folders on the way.
  void write_file(const std::filesystem::path& path, std::string_view text);
  void make_link(const std::filesystem::path& link, const std::filesystem::path& target);
  void write_library_list(const std::filesystem::path& steam_root, std::string_view text);
  // appmanifest_731950.acf in `library`, naming `installdir` when given.
  void write_manifest(const std::filesystem::path& library, std::optional<std::string> installdir);
  // steamapps/common/<folder> with the fake game program as `file_name`.
  std::filesystem::path install_game(const std::filesystem::path& library, std::string_view folder = "Gloamreach",
                                     std::string_view file_name = "gloamreach.exe");
  // The game's save in the Proton prefix below `library` (its user folder
  // made, as a game that ran once leaves it), holding `files`; answers the
  // save folder.
  std::filesystem::path write_save(const std::filesystem::path& library, const FileMap& files);

 private:
  std::filesystem::path home_;
};

// A home with two libraries besides Steam's root:
// - the root, ~/.local/share/Steam, reached also through ~/.steam/root and
//   ~/.steam/steam, lists itself, the first and the second library in a
//   libraryfolders.vdf written with CRLF, tabs, a doubled backslash, a "pathX"
//   key, a value with trailing text and an empty value; it holds no manifest;
// - the first library, ~/Games\A (a backslash in its name), has a manifest
//   naming "Elsewhere", a folder that lacks the game's executable;
// - the second, ~/SteamLibrary, has a manifest without "installdir" and the
//   game in steamapps/common/Gloamreach.
struct StandardSteamTree {
  std::filesystem::path root;
  std::filesystem::path first_library;
  std::filesystem::path second_library;
  std::filesystem::path game_folder;
};
StandardSteamTree build_standard_tree(SteamTree& tree);

// Points this process's HOME at `home` and unsets XDG_DATA_HOME until it is
// destroyed, for code that reads the environment itself.
class ProcessHome {
 public:
  explicit ProcessHome(const std::filesystem::path& home);
  ~ProcessHome();
  ProcessHome(const ProcessHome&) = delete;
  ProcessHome& operator=(const ProcessHome&) = delete;

 private:
  std::optional<std::string> home_;
  std::optional<std::string> xdg_data_home_;
};

}  // namespace tessaloom::testing
