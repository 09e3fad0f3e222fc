// The records a deployment run shares between its steps and with the launch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "game/schema/entity_schema.h"
#include "levels/content.h"

namespace tessaloom::game::deploy {

// A deployment that can't go on: a slotted level without a hero (the launch
// names that level), or any other failure with its message.
struct NoHero {
  std::string level_id;
  friend bool operator==(const NoHero&, const NoHero&) = default;
};
struct Failed {
  std::string text;
  friend bool operator==(const Failed&, const Failed&) = default;
};
using DeployError = std::variant<NoHero, Failed>;

// The level the game's save is in: its game level name, and the level's
// content only while that content still gives this very name.
struct SaveLevel {
  std::optional<std::string> name;
  std::optional<levels::LevelContent> content;
};

// What every level build of one run needs of the game build.
struct DeployContext {
  std::string build_key;
  EntitySchema entity_types;
};

// Package entries by name, bytes each.
using LevelFiles = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// A slotted level's game name and its slot.
struct NewName {
  std::string name;
  std::uint8_t slot = 0;
  friend bool operator==(const NewName&, const NewName&) = default;
};

}  // namespace tessaloom::game::deploy
