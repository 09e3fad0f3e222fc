/*
 * Checks that both steps of the real level side report failures in the words of the code beneath
 * them, using inputs that fail before a level is built.
 */
#include "game/deploy/real_level_side.h"

#include <gtest/gtest.h>

#include "game/entities/entities_file.h"
#include "testing/game_files.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

TEST(RealLevelSide, GatheringFailsWithTheTemplatesText) {
  tessaloom::testing::ScratchFolder scratch;
  // A package without entries still reads as a valid index, so the failure comes from gathering
  // and not from the read.
  const auto path = tessaloom::testing::write_test_package(scratch / "levels.package", {});
  auto original = read_package_index(path);
  ASSERT_TRUE(original) << original.error().text;
  auto built = real_level_side().gather(DeployContext{}, *original);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().text, "the game has no levels");
}

TEST(RealLevelSide, EntrancesRefuseAFileThatIsntOne) {
  const std::vector<std::uint8_t> junk = {1, 2, 3};
  const std::vector<NewName> levels = {{"vqz_a", 1}};
  auto after = real_level_side().entrance(junk, EntitySchema{}, levels);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text, parse_entities(junk).error().text);
}

}  // namespace
}  // namespace tessaloom::game::deploy
