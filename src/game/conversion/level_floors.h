// Floors, height layer by height layer: beaches and marble gardens through
// the theme builders, cobblestone and parquet tiles from the program's own
// tables, then the details strewn over the tiled floors.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/height_layers.h"
#include "game/conversion/level_cells.h"
#include "game/conversion/theme_builders.h"
#include "game/conversion/theme_records.h"
#include "levels/content.h"

namespace tessaloom::game {

// The open sides of a layer cell (neighbours with no top in the layer) and
// its open corners (a diagonal with no top between two sides that have one).
std::uint8_t open_sides(const HeightLayer& layer, std::int64_t x, std::int64_t y);
std::uint8_t open_corners(const HeightLayer& layer, std::int64_t x, std::int64_t y);

// The same against the layer's pieced wall blocks: sides with one, and
// diagonals with one where neither side beside it has.
std::uint8_t walled_sides(const HeightLayer& layer, std::int64_t x, std::int64_t y);
std::uint8_t walled_corners(const HeightLayer& layer, std::int64_t x, std::int64_t y);

Status write_floors(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                    const HeightLayers& layers, const ThemeBuilders* themes, ThemeRecords& records,
                    std::vector<std::string>& textures);

}  // namespace tessaloom::game
