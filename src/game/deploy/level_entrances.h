// An entrance on the game's overworld for every slotted level: a copy of
// the first level's entrance, moved to the slot's place in a row beside the
// overworld's middle and opening the slot's level.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"
#include "game/deploy/deploy_types.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game::deploy {

inline constexpr std::uint32_t kFirstEntranceId = 815267840;  // 0x30980000
inline constexpr double kEntranceRow = 83.0;

// Slots 1 to 6 left of the free middle at 80 (1 nearest), 7 to 12 right of
// it (7 nearest); none for any other slot.
std::optional<double> entrance_column(std::uint8_t slot);

// The overworld file's bytes with one new Level_Entry per level appended, in
// list order; everything before the entity records stays but the count.
Result<std::vector<std::uint8_t>> copy_level_entrance(std::span<const std::uint8_t> overworld,
                                                      const EntitySchema& schema, std::span<const NewName> levels);

}  // namespace tessaloom::game::deploy
