/*
 * Looks through the names in the level package's table for one that starts with either of this
 * application's prefixes, and stops at the first it finds.
 */
#include "game/deploy/custom_levels.h"

#include "game/package/package_index.h"

namespace tessaloom::game {

bool is_custom_entry(std::string_view name) {
  return name.starts_with(kCustomEntityPrefix) || name.starts_with(kCustomLevelSetPrefix);
}

bool package_has_custom_levels(const std::filesystem::path& game_folder) {
  const auto index = read_package_index(game_folder / "data" / "levels.package");
  if (!index) return true;
  for (const auto& entry : index->entries) {
    if (is_custom_entry(entry.name)) return true;
  }
  return false;
}

}  // namespace tessaloom::game
