/*
 * Decides what becomes of the level a save is in: nothing, a rebuild from the save's content, or a
 * copy of its live files. The tests run from the name to the content to the package, and the first
 * that settles it returns.
 */
#include "game/deploy/kept_level.h"

#include <fmt/format.h>

#include "game/deploy/game_level_name.h"
#include "game/package/package_index.h"

namespace tessaloom::game::deploy {

Result<KeepDecision> keep_current_level(const std::filesystem::path& live_package, const SaveLevel& save,
                                        std::span<const NewName> new_names) {
  // A name of the game's own levels: nothing of ours to keep.
  if (!save.name || save.name->size() <= 3 || !save.name->starts_with("vqz_")) return KeepDecision{KeepNothing{}};
  const std::string& name = *save.name;
  for (const auto& deployed : new_names) {
    if (deployed.name == name) return KeepDecision{KeepNothing{}};
  }
  // The name is worked out again from the content, so content edited since then gives another name
  // and can't be used for this one.
  if (save.content && game_level_name(*save.content) == name) {
    return KeepDecision{KeepRebuild{name, *save.content}};
  }
  auto index = read_package_index(live_package);
  if (!index) return index.error();
  const std::string entities = fmt::format("data-common/{}.entities", name);
  if (!find_package_entry(*index, entities)) return KeepDecision{KeepNothing{}};
  KeepCarry carry{name, {}};
  for (const auto& path : {entities, fmt::format("data-common/{}.level_manifest", name),
                           fmt::format("data/level_sets/{}.level_set", name)}) {
    // The manifest and the level set may be absent, but a listed file that can't be read fails the
    // call.
    if (!find_package_entry(*index, path)) continue;
    auto bytes = read_package_entry(*index, path);
    if (!bytes) return bytes.error();
    carry.files.emplace_back(path, std::move(*bytes));
  }
  return KeepDecision{std::move(carry)};
}

}  // namespace tessaloom::game::deploy
