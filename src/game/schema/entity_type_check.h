// The entity types every slotted level is written with; a game build without
// one of them can't take our levels.
#pragma once

#include <array>
#include <string_view>

#include "common/result.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

inline constexpr std::array<std::string_view, 5> kRequiredEntityTypes = {
    "Settings", "Wall_Set", "Guy", "Level_Entry", "Ocean_Map"};

// Fails with "this game build has no {} entity type", naming the first
// missing type in the order above.
Status check_entity_types(const EntitySchema& schema);

}  // namespace tessaloom::game
