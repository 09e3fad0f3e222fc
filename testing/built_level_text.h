// A converted level as canonical text, one line per field, for goldens and
// for comparing two conversions byte for byte.
#pragma once

#include <string>

#include "game/conversion/level_build.h"

namespace tessaloom::testing {

// Each entity as "<id in hex> <type>", its values as "  <name> = <value>"
// and its defaults as "  default <name> = <value>"; then the textures and
// the meshes, one a line.
std::string built_level_text(const game::BuiltLevel& built);

// The same for one entity.
std::string entity_text(const game::GameEntity& entity);

// The build's outcome: the level's text, or its refusal.
std::string build_outcome_text(const game::BuildOutcome& outcome);

}  // namespace tessaloom::testing

namespace tessaloom::testing {

// The text of a level built with conversion_context() and FakeThemes, as
// convert_level prints it.
std::string converted_level_text(const levels::LevelContent& level);

}  // namespace tessaloom::testing
