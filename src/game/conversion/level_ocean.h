// The water around a level whose empty look is water: one Ocean_Map over the
// level, a 12-cell margin and all the ground the camera sees, with a flow
// value per cell. The level's currents live here as flow values, not as
// entities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/level_camera.h"
#include "levels/content.h"

namespace tessaloom::game {

// Inclusive bounds of the ocean's cells.
struct OceanBounds {
  std::int64_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  friend bool operator==(const OceanBounds&, const OceanBounds&) = default;
};

// Beyond this many cells an ocean is an internal error rather than an
// allocation: the largest valid level (99 × 99, tops 36, 30°) needs about
// half a million.
inline constexpr std::int64_t kOceanCellLimit = 16 * 1024 * 1024;

// A real rounded half away from zero and converted with saturation; NaN
// gives 0.
std::int64_t rounded_cell(double v);

OceanBounds ocean_bounds(const levels::LevelContent& level, const CameraPlacement& camera);

// The flow value of a current facing that way; 1 is still water.
std::uint8_t current_flow(levels::Facing facing);

// Makes the Ocean_Map and adds the ocean textures.
Status write_ocean(EntityBuilder& builder, const levels::LevelContent& level, const CameraPlacement& camera,
                   const std::vector<std::string>& ocean_textures, std::vector<std::string>& textures);

}  // namespace tessaloom::game
