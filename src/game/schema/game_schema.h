// Reading the game build's type table out of gloamreach.exe: every struct
// with its members and every enum with its values, as one JSON document that
// the rest of the system uses instead of the executable.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace tessaloom::game {

// {"enums": {...}, "exe_sha256": "...", "format": 1, "structs": {...}} with
// the keys of every object in ascending byte order.
using GameSchema = Json;

inline constexpr int kGameSchemaFormat = 1;

// Pointers, arrays and their elements nest at most this deep below a
// member's type; a deeper descriptor is unreadable, like a failing chain.
inline constexpr int kMaxTypeDepth = 64;

// Pure function of the executable's bytes; `exe_sha256` is copied into the
// document unchanged. Fails with "gloamreach.exe isn't a 64-bit Windows
// program", "gloamreach.exe has no .rdata section" or "couldn't read the
// game's types from gloamreach.exe".
Result<GameSchema> read_game_schema(std::span<const std::uint8_t> exe, std::string_view exe_sha256);

}  // namespace tessaloom::game
