/*
 * Turns one level into the three package entries the game needs for it, all held in memory. The
 * converter yields untyped entities and the names of textures and meshes; the entities are then
 * typed against the game's schema and the template header and encoded, while the names become the
 * manifest. The first step to fail decides the error returned. The clash check comes last, so a
 * level that also fails to convert, type or encode reports that failure instead.
 */
#include "game/deploy/level_files.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/deploy/typed_entities.h"
#include "game/objects/object_templates.h"

namespace tessaloom::game::deploy {
namespace {

// Sorting has to come first, because std::unique removes only equal neighbours: stone, grass,
// stone becomes grass, stone.
void sort_unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

std::vector<std::uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The last line relies on BuildFailed being the only kind left after the two checks; std::get
// would throw on another one.
DeployError build_error(const BuildError& failure, const levels::LevelContent& level) {
  if (std::holds_alternative<game::NoHero>(failure)) return NoHero{level.id};
  if (const auto* missing = std::get_if<NoTemplate>(&failure)) {
    // The template list can tell which entity was to be copied and from where. A key it doesn't
    // know gets the plainer message.
    if (const auto found = object_template(missing->key.color, missing->key.kind))
      return Failed{fmt::format("the game's levels have changed: no {} {} in {} to copy", found->entity_type,
                                found->mesh, found->level)};
    return Failed{"the game's levels have changed: an object has no template"};
  }
  return Failed{std::get<BuildFailed>(failure).text};
}

}  // namespace

std::string level_entities_path(std::string_view name) { return fmt::format("data-common/{}.entities", name); }
std::string level_manifest_path(std::string_view name) { return fmt::format("data-common/{}.level_manifest", name); }
std::string level_set_path(std::string_view name) { return fmt::format("data/level_sets/{}.level_set", name); }

// Takes the lists by value because it sorts them in place. An empty list still leaves its heading
// in the text.
std::string level_manifest_text(std::vector<std::string> textures, std::vector<std::string> meshes) {
  sort_unique(textures);
  sort_unique(meshes);
  std::string text = "[1]\n\n;;;;; textures\n";
  for (const std::string& t : textures) text += t + "\n";
  text += "\n;;;;; meshes\n";
  for (const std::string& m : meshes) text += m + "\n";
  return text;
}

std::string level_set_text(std::string_view name) {
  return fmt::format("[1]     # Version number; do not delete!\n\n# Custom level, added by Tessaloom\n\n{}\n", name);
}

std::variant<LevelFiles, DeployError> build_slotted_levels(const DeployContext& deploy,
                                                           const DecodedEntities& template_header,
                                                           const BuildContext& build, const PackageIndex& original,
                                                           const levels::LevelContent& level, const std::string& name) {
  BuildOutcome outcome = build_level_entities(level, build);
  if (const auto* failure = std::get_if<BuildError>(&outcome)) return build_error(*failure, level);
  // Refers into outcome, which must stay alive. The texture and mesh lists are moved out further
  // down and mustn't be read after that.
  BuiltLevel& built = std::get<BuiltLevel>(outcome);

  auto typed = merge_level_entities(deploy.entity_types, built.entities, template_header);
  if (!typed) return Failed{typed.error().text};
  auto encoded = encode_entities(deploy.entity_types, *typed);
  if (!encoded) return Failed{encoded.error().text};

  LevelFiles files;
  files.emplace_back(level_entities_path(name), std::move(*encoded));
  files.emplace_back(level_manifest_path(name),
                     text_bytes(level_manifest_text(std::move(built.textures), std::move(built.meshes))));
  files.emplace_back(level_set_path(name), text_bytes(level_set_text(name)));

  // An index without entries skips the check. Otherwise a single taken path out of the three is
  // enough to refuse the level.
  if (!original.entries.empty()) {
    for (const auto& [path, bytes] : files) {
      if (find_package_entry(original, path))
        return Failed{fmt::format("{} clashes with a level of the game", level.id)};
    }
  }
  return files;
}

}  // namespace tessaloom::game::deploy
