/*
 * Wires a deployment's gather and entrance steps to the functions that work on the game's own
 * levels. Gathering runs once and hands back a BuildLevel closure; each later call of it builds
 * one level from the shared, read-only results.
 */
#include "game/deploy/real_level_side.h"

#include <memory>

#include "game/deploy/gather_templates.h"
#include "game/deploy/level_entrances.h"
#include "game/deploy/level_files.h"

namespace tessaloom::game::deploy {
namespace {

// Made once per run; the level builds only read it.
struct LevelBuilder {
  GatheredTemplates templates;
  PackageIndex original;
  DeployContext deploy;
};

}  // namespace

LevelSide real_level_side() {
  LevelSide side;
  side.gather = [](const DeployContext& deploy, const PackageIndex& original) -> Result<BuildLevel> {
    auto templates = gather_templates(deploy.entity_types, original);
    if (!templates) return templates.error();
    // Shared ownership keeps the gathered templates alive for as long as a copy of the returned
    // closure exists.
    auto builder = std::make_shared<const LevelBuilder>(LevelBuilder{std::move(*templates), original, deploy});
    return BuildLevel([builder](const levels::LevelContent& level,
                                const std::string& name) -> std::variant<LevelFiles, DeployError> {
      return build_slotted_levels(builder->deploy, builder->templates.header, builder->templates.build,
                                  builder->original, level, name);
    });
  };
  side.entrance = copy_level_entrance;
  return side;
}

}  // namespace tessaloom::game::deploy
