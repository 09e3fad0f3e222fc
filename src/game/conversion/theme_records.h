// What the floors and walls of one build record for its texture list: which
// catalogues' pieces it used, and the theme pieces it wrote once each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/theme/theme_piece.h"

namespace tessaloom::game {

struct ThemeRecords {
  bool garden_dressed = false;
  bool planters_built = false;
  bool quarries_built = false;
  // Every beach variant met, with the template levels of the island tops
  // placed for it (perhaps none).
  std::map<std::uint8_t, std::set<std::size_t>> beach_levels;
  // The distinct pieces write_entity_look has written.
  std::vector<ThemePiece> distinct_pieces;
};

}  // namespace tessaloom::game
