/*
 * Writes small level packages into a scratch game folder and checks the answer for each, first
 * with readable tables holding different entry names, then with packages that can't be read.
 */
#include "game/deploy/custom_levels.h"

#include <gtest/gtest.h>

#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game {
namespace {

namespace fs = std::filesystem;
using testing::package_entry;
using testing::TestPackage;

TEST(PackageHasCustomLevels, ReadsTheTableOfTheGamesLevelPackage) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool expected;
  };
  const Case cases[] = {
      {"only the game's own levels", {"data/levels/garden_01.entities", "data-common/gate.mesh"}, false},
      {"an entity of ours", {"data/levels/garden_01.entities", "data-common/vqz_0123_ab.entities"}, true},
      {"a level set of ours", {"data/level_sets/vqz_0123_ab.level_set"}, true},
      {"vqz without its underscore", {"data-common/vqz0123.entities", "data/level_sets/vqzabc"}, false},
      {"the prefix deeper in a name", {"data/levels/data-common/vqz_x", "x/data/level_sets/vqz_y"}, false},
      {"upper case is another name", {"DATA-COMMON/VQZ_X", "data/level_sets/VQZ_y"}, false},
      {"no entries at all", {}, false},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so no package from the case before is left to be read.
    testing::ScratchFolder game;
    fs::create_directories(game / "data");
    TestPackage package;
    // The entries share one short body, since only their names decide the answer.
    for (const auto& name : c.names) package.entries.push_back(package_entry(name, "body"));
    testing::write_test_package(game / "data/levels.package", package);
    EXPECT_EQ(package_has_custom_levels(game.path()), c.expected) << c.what;
  }
}

TEST(PackageHasCustomLevels, APackageThatCantBeReadCountsAsHoldingThem) {
  testing::ScratchFolder game;
  // Not even the data folder exists at this point.
  EXPECT_TRUE(package_has_custom_levels(game.path())) << "no package";
  fs::create_directories(game / "data");

  TestPackage cut;
  cut.entries = {package_entry("data/levels/garden_01.entities", "body")};
  const auto whole = testing::package_bytes(cut);
  cut.cut_at = whole.size() - 5;  // the table's last record ends early
  testing::write_test_package(game / "data/levels.package", cut);
  EXPECT_TRUE(package_has_custom_levels(game.path())) << "a cut table";

  // The cut file has to go before a folder can take its name; this way the last check meets a
  // folder and not the damaged package.
  fs::remove(game / "data/levels.package");
  fs::create_directories(game / "data/levels.package");
  EXPECT_TRUE(package_has_custom_levels(game.path())) << "a folder in its place";
}

}  // namespace
}  // namespace tessaloom::game
