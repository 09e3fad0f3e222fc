// The wall looks the build assembles from the program's own pieces: the
// eight plain block colours, cathedral walls and temple walls. A block
// buried under its run's top keeps only its structural pieces.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "game/conversion/grid_walls.h"
#include "game/theme/theme_piece.h"

namespace tessaloom::game {

inline constexpr std::uint8_t kCathedralWall = 9;
inline constexpr std::uint8_t kTempleWall = 11;
inline constexpr std::uint8_t kQuarryWall = 12;

struct PieceItem {
  PieceOrientation orientation;
  const ThemePiece* piece = nullptr;  // into the program's tables
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PieceItem&) const = default;
};

using CellOffset = std::array<std::int64_t, 2>;

// East, north, west, south: the side bits' neighbours.
inline constexpr std::array<CellOffset, 4> kSideOffsets = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// Bit i set when the cell plus offset i holds a wall of the same look
// (the same variant: two plain colours are different looks).
std::uint8_t same_look_mask(const std::map<PlanCell, std::uint8_t>& wall_looks, PlanCell cell,
                            std::span<const CellOffset> offsets, std::uint8_t look);

// The pieces a block keeps when it isn't its run's open top.
bool keep_buried_wall_piece(const ThemePiece& piece);

// The pieces of a plain, cathedral or temple block at (x, y) of a layer, in
// the order they are added, before the buried filter; none for other looks.
std::vector<PieceItem> wall_piece_items(const std::map<PlanCell, std::uint8_t>& wall_looks, std::int64_t x,
                                        std::int64_t y, std::uint8_t look);

// The fixed pieces by name, for tests and the benchmark.
const ThemePiece& plain_block_piece(std::uint8_t variant, bool alternative);
const ThemePiece& temple_piece(std::string_view name);
const ThemePiece& cathedral_piece(std::string_view name);

}  // namespace tessaloom::game
