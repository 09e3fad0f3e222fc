/*
 * Tests each answer of keep_current_level from a table of saves, slotted names and packages. Level
 * names come from game_level_name, so they agree with the content of the sample level. A last step
 * writes the package again without a manifest to see that the remaining files are still carried.
 */
#include "game/deploy/kept_level.h"

#include <gtest/gtest.h>

#include "game/deploy/game_level_name.h"
#include "testing/game_files.h"
#include "testing/level_samples.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::package_entry;

TEST(KeepCurrentLevel, DecidesFromTheSaveAndTheLivePackage) {
  testing::ScratchFolder scratch;
  const levels::LevelContent level = testing::small_level();
  const std::string name = game_level_name(level);
  levels::LevelContent edited = level;
  // One more column is enough to give the level another name.
  edited.size.columns += 1;
  // Has the prefix of a deployed level but is in no package here, so the search goes as far as the
  // package and finds nothing.
  const std::string other = "vqz_00000000000000000000000000000000_00000000";

  const fs::path live = scratch / "levels.package";
  // The level set is listed before the manifest, while the carried files are expected with the
  // manifest first: their order follows the list of paths in keep_current_level.
  testing::TestPackage package;
  package.entries = {package_entry("data-common/" + name + ".entities", "entities"),
                     package_entry("data/level_sets/" + name + ".level_set", "set"),
                     package_entry("data-common/" + name + ".level_manifest", "manifest"),
                     package_entry("data-common/overworld.entities", "overworld")};
  testing::write_test_package(live, package);
  const fs::path absent = scratch / "absent.package";  // opening it would fail

  struct Case {
    const char* what;
    fs::path live;
    SaveLevel save;
    std::vector<NewName> slotted;
    std::string answer;  // "nothing", "rebuild", "carry" or an error's start
    LevelFiles carried = {};
  };
  // A case that uses absent and still gets an answer proves that the package wasn't opened. The
  // last case has a name that nothing else settles, so there the package must be opened and the
  // error comes back.
  const Case cases[] = {
      {"no level in the save", absent, {}, {}, "nothing"},
      {"a game level", absent, {"heroes1_1", std::nullopt}, {}, "nothing"},
      {"just the prefix", absent, {"vqz", std::nullopt}, {}, "nothing"},
      {"a level still slotted", absent, {name, std::nullopt}, {{name, 2}}, "nothing"},
      {"unslotted, not edited", absent, {name, level}, {{other, 1}}, "rebuild"},
      {"edited since: carried in table order",
       live,
       {name, std::nullopt},
       {},
       "carry",
       {{"data-common/" + name + ".entities", bytes_of("entities")},
        {"data-common/" + name + ".level_manifest", bytes_of("manifest")},
        {"data/level_sets/" + name + ".level_set", bytes_of("set")}}},
      {"content that gives another name is not rebuilt", live, {name, edited}, {}, "carry",
       {{"data-common/" + name + ".entities", bytes_of("entities")},
        {"data-common/" + name + ".level_manifest", bytes_of("manifest")},
        {"data/level_sets/" + name + ".level_set", bytes_of("set")}}},
      {"not in the live package", live, {other, std::nullopt}, {}, "nothing"},
      {"the live package can't be read", absent, {other, std::nullopt}, {}, "can't"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decision = keep_current_level(c.live, c.save, c.slotted);
    if (c.answer == "can't") {
      ASSERT_FALSE(decision);
      EXPECT_FALSE(decision.error().text.empty());
      continue;
    }
    ASSERT_TRUE(decision) << decision.error().text;
    if (c.answer == "nothing") {
      EXPECT_TRUE(std::holds_alternative<KeepNothing>(*decision));
    } else if (c.answer == "rebuild") {
      const auto* rebuild = std::get_if<KeepRebuild>(&*decision);
      ASSERT_TRUE(rebuild);
      EXPECT_EQ(rebuild->name, name);
      EXPECT_EQ(rebuild->content, level);
    } else {
      const auto* carry = std::get_if<KeepCarry>(&*decision);
      ASSERT_TRUE(carry);
      // The save's name is optional, and an empty one would not equal the carried name.
      EXPECT_EQ(carry->name, c.save.name);
      EXPECT_EQ(carry->files, c.carried);
    }
  }

  // Without a manifest only the other two are carried.
  package.entries.erase(package.entries.begin() + 2);
  // The manifest was the third entry, hence the offset of 2, and the shorter package replaces the
  // earlier one at the same path.
  testing::write_test_package(live, package);
  const auto carried = keep_current_level(live, {name, std::nullopt}, {});
  ASSERT_TRUE(carried);
  ASSERT_TRUE(std::holds_alternative<KeepCarry>(*carried));
  EXPECT_EQ(std::get<KeepCarry>(*carried).files,
            (LevelFiles{{"data-common/" + name + ".entities", bytes_of("entities")},
                        {"data/level_sets/" + name + ".level_set", bytes_of("set")}}));
}

}  // namespace
}  // namespace tessaloom::game::deploy
