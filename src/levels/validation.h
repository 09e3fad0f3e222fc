// Whether a level is one the program keeps. Every level is checked before it
// is stored and again whenever it is read back, so a stored, slotted or
// deployed level always passes these rules.
#pragma once

#include <cstdint>
#include <span>

#include "common/result.h"
#include "levels/content.h"

namespace tessaloom::levels {

inline constexpr std::uint32_t kMaxCellsEachWay = 99;
inline constexpr std::size_t kMaxNameLength = 100;  // code points
inline constexpr std::uint32_t kMaxSlabTop = 36;
inline constexpr std::uint32_t kMaxObjectZ = 35;

// The checks in their fixed order; the first failure is the answer. What
// passes comes back normalised: the name trimmed of White_Space and every
// legacy `G` rewritten as `H`.
Result<LevelContent> validate_level_content(LevelContent content);

// True when some object is not strictly after the one before it by
// (y, x, z, layer).
bool objects_out_of_order(std::span<const LevelObject> objects);

// True when every object lies inside the level and stands by the standing
// rules (on an exposed top; a lily pad or current on open water; a rock,
// crystal or skipping stone there too; a hero on a lily pad; a skipping
// stone on a rock or crystal).
bool objects_stand(std::span<const LevelObject> objects, std::uint32_t columns, std::uint32_t rows,
                   const LevelContent& content);

// True when every object's colour is allowed for its kind.
bool object_colors_valid(std::span<const LevelObject> objects);

}  // namespace tessaloom::levels
