// The level the game's save is in keeps its files when the user has taken it
// out of its slot: a save pointing at a level the package no longer holds
// would leave the player nowhere.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <variant>

#include "common/result.h"
#include "game/deploy/deploy_types.h"

namespace tessaloom::game::deploy {

struct KeepNothing {
  friend bool operator==(const KeepNothing&, const KeepNothing&) = default;
};
// Build the level's files again from its content under its name.
struct KeepRebuild {
  std::string name;
  levels::LevelContent content;
};
// The level's files as the live package holds them.
struct KeepCarry {
  std::string name;
  LevelFiles files;
};
using KeepDecision = std::variant<KeepNothing, KeepRebuild, KeepCarry>;

// Opens the live package only when the save's name and content don't decide.
Result<KeepDecision> keep_current_level(const std::filesystem::path& live_package, const SaveLevel& save,
                                        std::span<const NewName> new_names);

}  // namespace tessaloom::game::deploy
