// A slotted level's three entries in the game's level package: its typed
// entities, the manifest of what the game must load for it, and the level
// set through which the game knows it. Nothing is written to disk here.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/conversion/level_build.h"
#include "game/deploy/deploy_types.h"
#include "game/entities/decoded_entities.h"
#include "game/package/package_index.h"
#include "levels/content.h"

namespace tessaloom::game::deploy {

std::string level_entities_path(std::string_view name);
std::string level_manifest_path(std::string_view name);
std::string level_set_path(std::string_view name);

// "[1]", a blank line, the textures' heading and names, a blank line, the
// meshes' heading and names, and a closing line break; each list sorted by
// bytes and every name written once.
std::string level_manifest_text(std::vector<std::string> textures, std::vector<std::string> meshes);

std::string level_set_text(std::string_view name);

// The entities, manifest and level set, in that order. Refuses a level whose
// entries the game's own package already has, once all three are built.
std::variant<LevelFiles, DeployError> build_slotted_levels(const DeployContext& deploy,
                                                           const DecodedEntities& template_header,
                                                           const BuildContext& build, const PackageIndex& original,
                                                           const levels::LevelContent& level, const std::string& name);

}  // namespace tessaloom::game::deploy
