// The position random: every choice of the converter and the theme builders
// is a hash of a cell and a seed, so converting a level twice gives the same
// files. Arithmetic wraps on unsigned 64 bits; coordinates enter as their
// two's complement bit patterns.
#pragma once

#include <cstdint>

namespace tessaloom::game {

// The mix of the coordinates and the seed through the splitmix64 finaliser.
std::uint64_t position_hash(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed);

// The top 53 bits of the hash as a number in [0, 1).
double position_unit(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed);

// Quarter turns from the hash's top two bits: the same as floor(4u).
std::uint8_t position_quarter_turns(std::int64_t x, std::int64_t y, std::int64_t z, std::uint64_t seed);

// An index among n items from a unit: the whole part of u·n, truncated and
// saturated (below 0 and NaN give 0), at most n − 1. n = 0 gives 0.
std::uint64_t unit_index(double u, std::uint64_t n);

// A real truncated to an unsigned 32-bit count, saturating at both ends
// (NaN gives 0).
std::uint32_t saturating_u32(double v);

}  // namespace tessaloom::game
