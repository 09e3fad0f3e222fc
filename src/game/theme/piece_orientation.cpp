/*
 * Turns a piece orientation into quaternion z and w components, computed for an angle and fixed
 * for quarter turns.
 */
#include "game/theme/piece_orientation.h"

#include <cmath>

namespace tessaloom::game {

std::vector<OrientationComponent> orientation_components(const PieceOrientation& orientation) {
  if (orientation.is_angle) {
    const double h = orientation.degrees * kRadiansPerDegree * 0.5;
    return {{'z', std::sin(h)}, {'w', std::cos(h)}};
  }
  // The mask wraps whole turns: 4 gives no components, and 7 acts as 3.
  switch (orientation.turns & 3) {
    case 1:
      return {{'z', 0.7071067690849304}, {'w', 0.7071067690849304}};
    case 2:
      return {{'z', 1.0}, {'w', -4.371138828673793e-08}};
    case 3:
      return {{'z', -0.7071067690849304}, {'w', 0.7071067690849304}};
    default:
      return {};
  }
}

}  // namespace tessaloom::game
