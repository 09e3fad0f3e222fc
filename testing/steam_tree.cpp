/*
 * Builds Steam folders, library lists, manifests and saves as real files below a temporary home,
 * and can point the process's environment at such a home. The write functions all work on paths
 * the caller passes, so a test can lay out its own tree or start from build_standard_tree. That
 * function makes the root and its links first, then the library list, then the libraries the list
 * names or hints at.
 */
#include "testing/steam_tree.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testing/fake_game.h"

namespace tessaloom::testing {
namespace fs = std::filesystem;
namespace {

// Doubles each backslash, as Steam writes its values.
std::string vdf_escaped(const fs::path& path) {
  std::string out;
  for (char c : path.string()) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  return out;
}

// An unset variable gives nullopt and an empty one an empty string, so restore can unset the first
// and set the second.
std::optional<std::string> env_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace

SteamTree::SteamTree() {
  std::string pattern = (fs::temp_directory_path() / "tessaloom-home-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("couldn't make a temporary home");
  home_ = pattern;
}

SteamTree::~SteamTree() {
  std::error_code ec;
  fs::remove_all(home_, ec);
}

void SteamTree::write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // Truncating makes a second write to the same path replace the first, so a test can change a
  // list or manifest in a tree that is already built.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("couldn't write " + path.string());
}

void SteamTree::make_link(const fs::path& link, const fs::path& target) {
  // Only the link's parent is made. The target may be missing at this point, but a link that
  // already exists makes the next call throw.
  fs::create_directories(link.parent_path());
  fs::create_directory_symlink(target, link);
}

void SteamTree::write_library_list(const fs::path& steam_root, std::string_view text) {
  write_file(steam_root / "steamapps" / "libraryfolders.vdf", text);
}

void SteamTree::write_manifest(const fs::path& library, std::optional<std::string> installdir) {
  std::string text = "\"AppState\"\n{\n\t\"appid\"\t\t\"731950\"\n\t\"name\"\t\t\"Gloamreach\"\n";
  // Without installdir the key is left out altogether, not written with an empty value.
  if (installdir) text += "\t\"installdir\"\t\t\"" + vdf_escaped(*installdir) + "\"\n";
  text += "\t\"StateFlags\"\t\t\"4\"\n}\n";
  write_file(library / "steamapps" / "appmanifest_731950.acf", text);
}

fs::path SteamTree::install_game(const fs::path& library, std::string_view folder, std::string_view file_name) {
  const fs::path game = library / "steamapps" / "common" / folder;
  auto installed = install_fake_game(game, std::string(file_name));
  if (!installed) throw std::runtime_error(installed.error().text);
  return game;
}

fs::path SteamTree::write_save(const fs::path& library, const FileMap& files) {
  const fs::path save = platform::prefix_user_folder(library) / "Saved Games" / "Gloamreach";
  write_files(save, files);
  return save;
}

StandardSteamTree build_standard_tree(SteamTree& tree) {
  StandardSteamTree t;
  t.root = tree.native_root();
  // On Linux a backslash is an ordinary character in a name, so this is one folder directly below
  // the home, and the list has to spell it with two backslashes.
  t.first_library = tree.home() / "Games\\A";
  t.second_library = tree.home() / "SteamLibrary";
  fs::create_directories(t.root / "steamapps");
  tree.make_link(tree.home() / ".steam" / "root", t.root);
  tree.make_link(tree.home() / ".steam" / "steam", t.root);

  const std::string list =
      "\"libraryfolders\"\r\n{\r\n"
      "\t\"0\"\r\n\t{\r\n"
      "\t\t\"path\"\t\t\"" + vdf_escaped(t.root) + "\"\r\n"
      "\t\t\"label\"\t\t\"\"\r\n"
      "\t}\r\n"
      "\t\"1\"\r\n\t{\r\n"
      "\t\t\"path\"\t\t\"" + vdf_escaped(t.first_library) + "\"\r\n"
      "\t\t\"pathX\"\t\t\"" + vdf_escaped(tree.home() / "not-a-library") + "\"\r\n"
      "\t\t\"path\"\t\t\"" + vdf_escaped(tree.home() / "trailing") + "\" // moved\r\n"
      "\t\t\"path\"\t\t\"\"\r\n"
      "\t}\r\n"
      "\t\"2\"\r\n\t{\r\n"
      "\t\t\"path\"\t\t\"" + vdf_escaped(t.second_library) + "\"\r\n"
      "\t\t\"apps\"\r\n\t\t{\r\n\t\t\t\"731950\"\t\t\"1024\"\r\n\t\t}\r\n"
      "\t}\r\n}\r\n";
  tree.write_library_list(t.root, list);

  tree.write_manifest(t.first_library, "Elsewhere");
  // The folder the manifest names does exist, so a search has to look for the program inside it to
  // rule this library out.
  fs::create_directories(t.first_library / "steamapps" / "common" / "Elsewhere");
  // Decoys the edge-case lines would reach if they were read as libraries.
  for (const char* decoy : {"not-a-library", "trailing"}) {
    // Each decoy is a full library with manifest and program, so a misread line leads to a second
    // game instead of passing unnoticed.
    tree.write_manifest(tree.home() / decoy, std::nullopt);
    tree.install_game(tree.home() / decoy);
  }

  tree.write_manifest(t.second_library, std::nullopt);
  t.game_folder = tree.install_game(t.second_library);
  return t;
}

// Both members are initialised before the body runs, so they hold the old values, not the ones set
// here.
ProcessHome::ProcessHome(const fs::path& home) : home_(env_value("HOME")), xdg_data_home_(env_value("XDG_DATA_HOME")) {
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
}

// The environment belongs to the whole process, so nested objects must go in reverse order of
// creation. Otherwise the last one destroyed would put an earlier one's temporary home back.
ProcessHome::~ProcessHome() {
  restore("HOME", home_);
  restore("XDG_DATA_HOME", xdg_data_home_);
}

}  // namespace tessaloom::testing
