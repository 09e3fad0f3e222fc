// The templates every level build of a run copies from, gathered once from
// the game's own levels in the copy of the original package.
#pragma once

#include "common/result.h"
#include "game/build/level_build.h"
#include "game/entities/decoded_entities.h"
#include "game/package/package_index.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game::deploy {

struct GatheredTemplates {
  DecodedEntities header;  // no entities
  BuildContext build;
};

// Reads the template header and the required levels (heroes1_1,
// catching_up_v0, heroes1_18, buff_explorer, double_the_fun), then the
// object template levels, which may be missing; takes the lighting, level
// and object templates. The first failure ends it.
Result<GatheredTemplates> gather_templates(const EntitySchema& schema, const PackageIndex& original);

}  // namespace tessaloom::game::deploy
