// Quarter turns counter-clockwise seen from above, shared by the theme
// builders: one turn maps an offset (dx, dy) to (−dy, dx) and side bit i to
// side bit (i + 1) mod 4.
#pragma once

#include <array>
#include <cstdint>

namespace tessaloom::game {

using Turned2 = std::array<double, 2>;

inline Turned2 rot_r(double dx, double dy, std::uint8_t r) {
  switch (r & 3) {
    case 0: return {dx, dy};
    case 1: return {-dy, dx};
    case 2: return {-dx, -dy};
    default: return {dy, -dx};
  }
}

// The same turn of a whole-cell offset, wrapping like every cell sum.
inline std::array<std::int64_t, 2> rot_cell(std::int64_t dx, std::int64_t dy, std::uint8_t r) {
  const auto neg = [](std::int64_t v) { return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)); };
  switch (r & 3) {
    case 0: return {dx, dy};
    case 1: return {neg(dy), dx};
    case 2: return {neg(dx), neg(dy)};
    default: return {dy, neg(dx)};
  }
}

// A 4-bit mask turned left by r within 4 bits.
inline std::uint8_t rotl4(unsigned m, unsigned r) {
  r &= 3;
  m &= 15;
  return static_cast<std::uint8_t>(((m << r) | (m >> (4 - r))) & 15u);
}

// Turned right: the inverse of rotl4.
inline std::uint8_t rotr4(unsigned m, unsigned r) { return rotl4(m, (4 - (r & 3)) & 3); }

}  // namespace tessaloom::game
