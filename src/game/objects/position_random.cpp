/*
 * Hashes a cell and a seed into 64 bits and cuts both the unit and the quarter turns from the high
 * end of that hash, so for the same arguments the two move together; the remaining functions turn
 * reals into bounded integers.
 */
#include "game/objects/position_random.h"

#include <cmath>

namespace tessaloom::game {

std::uint64_t position_hash(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed) {
  const auto ux = static_cast<std::uint64_t>(x);
  const auto uy = static_cast<std::uint64_t>(y);
  const auto uz = static_cast<std::uint64_t>(z);
  std::uint64_t h = (((uz * 0x2545f4914f6cdd1dULL) ^ seed) * 0x165667b19e3779f9ULL) ^ (ux * 0x9e3779b97f4a7c15ULL) ^
                    (uy * 0xc2b2ae3d27d4eb4fULL);
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

double position_unit(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed) {
  // Dropping 11 bits leaves 53, which a double holds exactly, so the largest unit is 1 − 2^-53 and
  // doesn't round up to 1.
  return static_cast<double>(position_hash(x, y, z, seed) >> 11) * 0x1.0p-53;
}

std::uint8_t position_quarter_turns(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed) {
  return static_cast<std::uint8_t>(position_hash(x, y, z, seed) >> 62);
}

std::uint64_t unit_index(double u, std::uint64_t n) {
  if (n == 0) return 0;
  const double scaled = u * static_cast<double>(n);
  // Compared before converting: a cast of a value out of range is undefined.
  if (!(scaled > 0.0)) return 0;
  // u = 1 with n = 5 scales to 5 and stops here at 4.
  if (scaled >= static_cast<double>(n - 1)) return n - 1;
  return static_cast<std::uint64_t>(scaled);
}

std::uint32_t saturating_u32(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

}  // namespace tessaloom::game
