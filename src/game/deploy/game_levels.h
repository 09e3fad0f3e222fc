// Reading the game's own levels out of the copy of the original package: a
// level's entities and manifest, and the template header that every new
// entities file borrows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/entities/decoded_entities.h"
#include "game/package/package_index.h"
#include "game/schema/entity_schema.h"
#include "game/theme/game_level.h"

namespace tessaloom::game::deploy {

struct LevelManifest {
  std::vector<std::string> textures;  // manifest order, repeats kept
  std::vector<std::string> meshes;
};

// Lines under ";;;;; textures" and ";;;;; meshes", trimmed; blank lines and
// lines beginning with "[" are skipped, as is everything before the first
// section and under any other section. Bytes that aren't UTF-8 read as
// U+FFFD.
LevelManifest parse_level_manifest(std::span<const std::uint8_t> bytes);

// "data-common/{name}.entities" resolved into entities, with the manifest's
// lists when the manifest can be read (empty lists otherwise).
Result<GameLevel> read_game_level(const EntitySchema& schema, const PackageIndex& original, std::string_view name);

// The smallest ".entities" entry in any folder (by size, then name bytes,
// then table order), decoded, with its entities dropped: its header values
// and type table head every entities file a level build writes.
Result<DecodedEntities> read_template_header(const EntitySchema& schema, const PackageIndex& original);

}  // namespace tessaloom::game::deploy
