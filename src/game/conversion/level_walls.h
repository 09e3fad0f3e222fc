// Walls, height layer by height layer: planters and quarries through the
// theme builders, plain, cathedral and temple blocks from the program's own
// pieces; then the plants on open temple tops.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "game/conversion/entity_builder.h"
#include "game/conversion/height_layers.h"
#include "game/conversion/theme_builders.h"
#include "game/conversion/theme_records.h"

namespace tessaloom::game {

Status write_walls(EntityBuilder& builder, const HeightLayers& layers, const ThemeBuilders* themes,
                   ThemeRecords& records, std::vector<std::string>& textures);

}  // namespace tessaloom::game
