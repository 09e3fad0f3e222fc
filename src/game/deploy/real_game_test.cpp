// A check against a real installation of the game, for a developer who has
// one: TESSALOOM_REAL_GAME names its game folder. Skipped otherwise, and
// skipped when the live package already holds custom levels, since it then
// isn't the game's original. Reads the game's files and writes none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/deploy/custom_levels.h"
#include "game/deploy/game_level_name.h"
#include "game/deploy/gather_templates.h"
#include "game/deploy/level_files.h"
#include "game/schema/schema_cache.h"
#include "testing/level_samples.h"
#include "testing/scratch_folder.h"

namespace tessaloom::game::deploy {
namespace {

TEST(RealInstallation, TemplatesGatherAndSmallLevelsBuild) {
  const char* folder = std::getenv("TESSALOOM_REAL_GAME");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "TESSALOOM_REAL_GAME names no game folder";
  const std::filesystem::path game = folder;
  if (package_has_custom_levels(game)) GTEST_SKIP() << "the live package isn't the game's original";

  tessaloom::testing::ScratchFolder work;
  auto schema = load_entity_schema(game / "gloamreach.exe", work.path());
  ASSERT_TRUE(schema) << schema.error().text;
  auto original = read_package_index(game / "data" / "levels.package");
  ASSERT_TRUE(original) << original.error().text;
  auto templates = gather_templates(*schema, *original);
  ASSERT_TRUE(templates) << templates.error().text;

  const DeployContext deploy{"real", *schema};
  const levels::LevelContent level = tessaloom::testing::small_level();
  const auto files = build_slotted_levels(deploy, templates->header, templates->build, *original, level,
                                          game_level_name(level));
  if (const auto* failed = std::get_if<DeployError>(&files)) {
    const auto* text = std::get_if<Failed>(failed);
    FAIL() << (text ? text->text : "the sample level has no hero");
  }
  const auto decoded = read_entities(*schema, std::get<LevelFiles>(files).front().second);
  EXPECT_TRUE(decoded) << decoded.error().text;
}

}  // namespace
}  // namespace tessaloom::game::deploy
