// Whether the game's level package holds this application's levels: the
// entries deployment adds are named with these prefixes, compared byte for
// byte.
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaloom::game {

inline constexpr std::string_view kCustomEntityPrefix = "data-common/vqz_";
inline constexpr std::string_view kCustomLevelSetPrefix = "data/level_sets/vqz_";

// An entry that deployment added to the package.
bool is_custom_entry(std::string_view name);

// Reads only the table of contents of data/levels.package in the game's
// folder. True when an entry is a custom one, and also when the package or
// its table can't be read: only a package known to hold none answers false.
// Changes nothing, logs nothing.
bool package_has_custom_levels(const std::filesystem::path& game_folder);

}  // namespace tessaloom::game
