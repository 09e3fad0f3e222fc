// A theme's piece description, which becomes one Inanimate entity, and how a
// piece is turned about the vertical axis.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/entities/property_value.h"

namespace tessaloom::game {

struct ThemePiece {
  Int128 entity_flags = 0;
  std::string mesh;
  std::vector<std::string> materials;
  std::vector<std::string> textures;
  std::array<double, 3> tint_a{};
  std::optional<std::array<double, 3>> tint_b;
  std::array<double, 3> scale{1.0, 1.0, 1.0};
  double base_height = 0.0;  // added to the placement's z
  std::string source_level;  // the game level the piece was taken from
  // The point of the mesh, in its own unscaled units, that a placement puts
  // at the chosen spot.
  std::array<double, 2> centre_offset{};

  bool operator==(const ThemePiece&) const = default;
};

// Quarter turns (only the low two bits count) or an angle in degrees,
// counter-clockwise seen from above.
struct PieceOrientation {
  bool is_angle = false;
  std::uint8_t turns = 0;
  double degrees = 0.0;

  static PieceOrientation quarter_turns(std::uint8_t n) { return {false, n, 0.0}; }
  static PieceOrientation angle(double d) { return {true, 0, d}; }
  // The rotation in degrees: 90 per quarter turn.
  double angle_degrees() const { return is_angle ? degrees : 90.0 * (turns & 3); }

  bool operator==(const PieceOrientation&) const = default;
};

struct OrientationComponent {
  char component = 'w';  // x, y, z or w
  double value = 0.0;
  bool operator==(const OrientationComponent&) const = default;
};

}  // namespace tessaloom::game
