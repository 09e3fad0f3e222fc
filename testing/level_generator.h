// Levels made from a seed that pass the level rules as they are: random
// sizes, slabs of every block code, heroes and game objects on exposed tops
// and open water. The same seed always gives the same level.
#pragma once

#include <cstdint>

#include "levels/content.h"

namespace tessaloom::testing {

struct LevelShape {
  std::uint32_t max_columns = 8;
  std::uint32_t max_rows = 8;
  std::uint32_t max_slabs = 4;
  // Planters, quarries, marble and beaches, which only the theme builders
  // dress; without them a level needs none.
  bool themed = true;
  double object_chance = 0.3;
};

// A level that validate_level_content takes unchanged.
levels::LevelContent generated_level(std::uint64_t seed, const LevelShape& shape = {});

}  // namespace tessaloom::testing
