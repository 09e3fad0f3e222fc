// The three reasons a level is refused before any entity is made, checked in
// this order: no hero, the first object without a template, and the island
// collector's failure when the level has beach tops.
#pragma once

#include <optional>

#include "game/conversion/level_build.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

// The colour a game object's template is looked up by: its own, else its
// kind's default when the kind has colours, else none.
std::optional<levels::ObjectColor> template_color(const levels::LevelObject& object);

std::optional<BuildError> hero_and_template_refusal(const levels::LevelContent& level, const BuildContext& context);

std::optional<BuildError> island_refusal(const LevelCells& cells, const BuildContext& context);

}  // namespace tessaloom::game
