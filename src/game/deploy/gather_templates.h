// The templates every level build of a run copies from, gathered once from
// the game's own levels in the copy of the original package.
#pragma once

#include <memory>

#include "common/result.h"
#include "game/conversion/level_build.h"
#include "game/entities/decoded_entities.h"
#include "game/package/package_index.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game::deploy {

struct GatheredTemplates {
  DecodedEntities header;  // no entities
  BuildContext build;
  // The theme catalogues behind build.themes, which borrows them.
  std::shared_ptr<const ThemeBuilders> themes;
};

// Reads the template header and the required levels (heroes1_1,
// catching_up_v0, heroes1_18, buff_explorer, double_the_fun), then the
// object template levels and the island levels, which may be missing;
// takes the lighting, level and object templates and collects the garden,
// planter, quarry and island catalogues. The first failure ends it, but for the
// island collector's, which waits in the themes for a level with beaches.
Result<GatheredTemplates> gather_templates(const EntitySchema& schema, const PackageIndex& original);

}  // namespace tessaloom::game::deploy
