// The name a level has inside the game: "vqz_", its id without hyphens, "_"
// and 8 hex digits of the SHA-256 of its playable layout. Look-only edits
// keep the name, so a save that points at the level still finds it; any
// layout change gives a new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "levels/content.h"

namespace tessaloom::game::deploy {

// The compact JSON that the name's digest covers: id, size, empty look, the
// slabs that hold a block as masks ("#" per block, blanks kept), and the
// objects, with a colour only on the kinds whose colour changes play.
std::string level_layout_text(const levels::LevelContent& content);

std::string game_level_name(const levels::LevelContent& content);

// The id (with hyphens) inside a game level name, or none when the text
// doesn't begin with "vqz_" and 32 lower-case hex digits.
std::optional<std::string> level_id_from_game_name(std::string_view name);

}  // namespace tessaloom::game::deploy
