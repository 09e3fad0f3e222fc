// A piece orientation as the quaternion components the entity writer puts
// under "orientation.".
#pragma once

#include <vector>

#include "game/theme/theme_piece.h"

namespace tessaloom::game {

// Degrees become radians by this factor everywhere in the conversion; a·π/180
// rounds differently in the last bit for some angles.
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Quarter turns give the game's own single-precision values widened to
// double (none for no turn); an angle d gives (z, sin h), (w, cos h) with
// h = d · kRadiansPerDegree · 0.5.
std::vector<OrientationComponent> orientation_components(const PieceOrientation& orientation);

}  // namespace tessaloom::game
