/*
 * Runs the Steam search against folder trees built for each test, from the candidate roots through
 * library lists and manifests to the Saved Games folder. Most tests pass the tree's own
 * environment explicitly; only the last one goes through the process's HOME. Expected paths are
 * often spelled in full, because the search reports a folder by the first spelling it met, not by
 * its resolved path.
 */
#include "platform/steam_paths.h"

#include <gtest/gtest.h>

#include "testing/fake_game.h"
#include "testing/steam_tree.h"

namespace tessaloom::platform {
namespace {

namespace fs = std::filesystem;
using testing::SteamTree;

TEST(SteamRootCandidates, FollowTheLinksThenTheDataFoldersThenFlatpak) {
  const SteamEnvironment plain{"/home/ada", {}};
  EXPECT_EQ(steam_root_candidates(plain),
            (std::vector<fs::path>{"/home/ada/.steam/root", "/home/ada/.steam/steam", "/home/ada/.local/share/Steam",
                                   "/home/ada/.var/app/com.valvesoftware.Steam/.local/share/Steam"}));
  const SteamEnvironment with_data{"/home/ada", "/data/ada"};
  // Index 2 is the data folder's place, behind the two links below home.
  EXPECT_EQ(steam_root_candidates(with_data)[2], fs::path("/data/ada/Steam"));
  // A relative XDG_DATA_HOME is not a data folder.
  const SteamEnvironment relative{"/home/ada", "data"};
  EXPECT_EQ(steam_root_candidates(relative)[2], fs::path("/home/ada/.local/share/Steam"));
  // With neither a home nor a data folder there is nothing to build a path from, so not even a
  // relative candidate comes out.
  EXPECT_TRUE(steam_root_candidates(SteamEnvironment{}).empty());
  EXPECT_EQ(default_steam_root(SteamEnvironment{}), std::nullopt);
}

TEST(LibraryRoots, ListTheRootThenEachAbsolutePathOfTheList) {
  SteamTree tree;
  const auto t = testing::build_standard_tree(tree);
  // The root lists itself and is simply listed twice; "pathX", the value
  // with trailing text and the empty value give nothing.
  EXPECT_EQ(library_roots(t.root), (std::vector<fs::path>{t.root, t.root, t.first_library, t.second_library}));

  // A library list that isn't UTF-8 leaves the root alone.
  tree.write_library_list(t.root, "\"path\"\t\"/caf\xe9\"\n");
  // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it here, so
  // read_steam_text_file refuses the whole file. The path would otherwise have passed as absolute.
  EXPECT_EQ(library_roots(t.root), std::vector<fs::path>{t.root});
  // So does a missing one.
  EXPECT_EQ(library_roots(tree.home() / "nowhere"), std::vector<fs::path>{tree.home() / "nowhere"});
}

TEST(FindGameInstallation, FindsTheGameInTheSecondLibraryOfTheStandardTree) {
  SteamTree tree;
  const auto t = testing::build_standard_tree(tree);
  const auto found = find_game_installation(tree.environment());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->library, t.second_library);
  EXPECT_EQ(found->folder, t.game_folder);
  EXPECT_EQ(found->executable, t.game_folder / "gloamreach.exe");
  // The root as the search first spelled it.
  EXPECT_EQ(found->libraries, (std::vector<fs::path>{tree.home() / ".steam/root", t.first_library, t.second_library}));
}

TEST(SavedGamesFolder, IsInTheFirstPrefixWithAUserFolderTheGamesOwnLibraryFirst) {
  SteamTree tree;
  const auto t = testing::build_standard_tree(tree);
  const auto found = find_game_installation(tree.environment());
  ASSERT_TRUE(found);
  // Spells the path out instead of calling prefix_user_folder, so a change to that function shows
  // up here.
  const auto saves_in = [](const fs::path& library) {
    return library / "steamapps/compatdata/731950/pfx/drive_c/users/steamuser" / "Saved Games" / "Gloamreach";
  };
  // The game never ran: no prefix anywhere, or one without its user folder.
  EXPECT_EQ(saved_games_folder(*found), std::nullopt);
  // Stops one level short of steamuser, the folder whose existence decides.
  fs::create_directories(t.second_library / "steamapps/compatdata/731950/pfx/drive_c/users");
  EXPECT_EQ(saved_games_folder(*found), std::nullopt);
  // Steam put the prefix in another library than the game's.
  fs::create_directories(prefix_user_folder(t.first_library));
  EXPECT_EQ(saved_games_folder(*found), saves_in(t.first_library));
  fs::create_directories(prefix_user_folder(t.root));
  // The root comes before the first library in the search's order, so its prefix now wins. The
  // expected path uses libraries.front(), the ~/.steam/root spelling, although the folder was made
  // through t.root.
  EXPECT_EQ(saved_games_folder(*found), saves_in(found->libraries.front()));
  // The game's own library wins once it has one.
  fs::create_directories(prefix_user_folder(t.second_library));
  EXPECT_EQ(saved_games_folder(*found), saves_in(t.second_library));
  // A file where the user folder goes doesn't count.
  fs::remove_all(prefix_user_folder(t.second_library));
  // The path exists now but is no directory, so the lookup passes on to the next library in order,
  // the root.
  tree.write_file(prefix_user_folder(t.second_library), "not a folder");
  EXPECT_EQ(saved_games_folder(*found), saves_in(found->libraries.front()));
}

// Each case fills an empty tree, runs the whole search and compares the folder found. The lambdas
// capture `root` by reference, which holds because they run while this test's scope is alive.
TEST(FindGameInstallation, TriesEachPlaceInOrderAndEndsAtTheDefaultFolder) {
  struct Case {
    const char* what;
    std::function<void(SteamTree&)> build;
    std::optional<std::string> found;  // the game folder below home, or none
  };
  const auto root = [](SteamTree& t) { return t.native_root(); };
  const std::vector<Case> cases = {
      {"nothing at all", [](SteamTree&) {}, std::nullopt},
      {"a manifest naming the install folder",
       [&](SteamTree& t) {
         t.write_manifest(root(t), "Gloamreach Deluxe");
         t.install_game(root(t), "Gloamreach Deluxe");
       },
       ".local/share/Steam/steamapps/common/Gloamreach Deluxe"},
      {"no manifest, but the game in the default folder",
       [&](SteamTree& t) { t.install_game(root(t)); }, ".local/share/Steam/steamapps/common/Gloamreach"},
      {"a manifest whose folder lacks the game falls back to the default folder",
       [&](SteamTree& t) {
         // The named folder exists but is empty, so the library yields nothing and only the last
         // step, the default folder, finds the game.
         t.write_manifest(root(t), "Elsewhere");
         fs::create_directories(root(t) / "steamapps/common/Elsewhere");
         t.install_game(root(t));
       },
       ".local/share/Steam/steamapps/common/Gloamreach"},
      {"an executable named in other letter case",
       [&](SteamTree& t) {
         t.write_manifest(root(t), std::nullopt);
         // On a file system that tells case apart the exact name misses, so this goes through the
         // folder scan.
         t.install_game(root(t), "Gloamreach", "Gloamreach.EXE");
       },
       ".local/share/Steam/steamapps/common/Gloamreach"},
      {"a folder named like the executable is not the game",
       [&](SteamTree& t) {
         t.write_manifest(root(t), std::nullopt);
         // Both the exact lookup and the scan meet this directory, and both turn it down because
         // it isn't a regular file.
         fs::create_directories(root(t) / "steamapps/common/Gloamreach/gloamreach.exe");
       },
       std::nullopt},
      {"an install folder that climbs out of steamapps/common is refused",
       [&](SteamTree& t) {
         t.write_manifest(root(t), "..");
         // steamapps/common has to exist for "steamapps/common/.." to resolve. The game then
         // really lies where the manifest points, so finding nothing shows that the name was
         // refused, not that the folder was empty.
         fs::create_directories(root(t) / "steamapps/common");
         ASSERT_TRUE(testing::install_fake_game(root(t) / "steamapps"));
       },
       std::nullopt},
      {"an install folder with a slash is refused",
       [&](SteamTree& t) {
         t.write_manifest(root(t), "Gloamreach/bin");
         // Here too the game is where the manifest says. The default folder, tried afterwards,
         // holds only "bin" and no executable.
         t.install_game(root(t), "Gloamreach/bin");
       },
       std::nullopt},
      {"the Flatpak build's root",
       [&](SteamTree& t) {
         // The default-folder step looks only below the native root, so the game can be found here
         // only by way of the Flatpak candidate.
         const fs::path flatpak = t.home() / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
         t.write_manifest(flatpak, std::nullopt);
         t.install_game(flatpak);
       },
       ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/Gloamreach"},
      {"a second Steam root is searched when the first doesn't have the game",
       [&](SteamTree& t) {
         // The link makes this folder the first candidate. It is a real directory and is accepted
         // as a Steam root, but has no manifest, so the search has to go on to the native root.
         const fs::path old_root = t.home() / "old-steam";
         fs::create_directories(old_root / "steamapps");
         t.make_link(t.home() / ".steam/root", old_root);
         t.write_manifest(root(t), std::nullopt);
         t.install_game(root(t));
       },
       ".local/share/Steam/steamapps/common/Gloamreach"},
      {"a dangling ~/.steam/root is passed over",
       [&](SteamTree& t) {
         // The directory check follows the link to a target that isn't there, so the candidate is
         // dropped before its libraries are read.
         t.make_link(t.home() / ".steam/root", t.home() / "gone");
         t.write_manifest(root(t), std::nullopt);
         t.install_game(root(t));
       },
       ".local/share/Steam/steamapps/common/Gloamreach"},
  };
  for (const auto& c : cases) {
    // A fresh tree for each case keeps one layout from satisfying the next.
    SteamTree tree;
    c.build(tree);
    const auto found = find_game_installation(tree.environment());
    if (!c.found) {
      // The streamed part is evaluated only when the expectation fails, that is when `found` has a
      // value, so the dereference is valid.
      EXPECT_FALSE(found) << c.what << ": " << found->folder;
      continue;
    }
    ASSERT_TRUE(found) << c.what;
    EXPECT_EQ(found->folder, tree.home() / *c.found) << c.what;
  }
}

TEST(FindGameInstallation, ReadsNothingWithoutAHome) {
  // There are no candidates and no default root either, so both halves of the search end empty.
  EXPECT_FALSE(find_game_installation(SteamEnvironment{}));
}

TEST(FindGameFolder, ReadsThisProcessHome) {
  SteamTree tree;
  const auto t = testing::build_standard_tree(tree);
  // The prefix is placed in the game's own library, the first one saved_games_folder looks in.
  fs::create_directories(prefix_user_folder(t.second_library));
  {
    // The overloads without arguments read HOME themselves, so the tree has to become the
    // process's home. The block ends this setting before the second one below begins.
    testing::ProcessHome home(tree.home());
    EXPECT_EQ(find_game_folder(), t.game_folder);
    EXPECT_EQ(saved_games_folder(), t.second_library / "steamapps/compatdata/731950/pfx/drive_c/users/steamuser" /
                                        "Saved Games" / "Gloamreach");
  }
  SteamTree empty;
  testing::ProcessHome home(empty.home());
  EXPECT_EQ(find_game_folder(), std::nullopt);
  EXPECT_EQ(saved_games_folder(), std::nullopt);
}

}  // namespace
}  // namespace tessaloom::platform
