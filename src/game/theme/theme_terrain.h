// Loose decorations on floors and temple tops: leaf piles along walls and in
// corners, pebbles and leaves strewn about, plants on temple tops. Every
// choice is the position random of the cell and the rule's place in its
// list, so a level always gets the same decorations; pieces that must stay
// on their cells shrink to fit or are left out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/theme/theme_piece.h"

namespace tessaloom::game {

enum class TerrainKind : std::uint8_t { Scatter = 0, Loose = 1, Edge = 2, Corner = 3 };

struct TerrainRule {
  TerrainKind kind = TerrainKind::Loose;
  std::uint8_t copies = 0;  // pieces tried per cell, scatter only
  double jitter = 0.0;      // largest offset from the cell centre along x and y
  std::vector<ThemePiece> pieces;
  double chance = 0.0;
  double scale = 1.0;
  double spread = 0.0;     // the factor lies in scale × [1 − spread, 1 + spread)
  std::int64_t group = 1;  // blocks of group × group cells share a piece choice
};

struct TerrainCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool flag = false;
};

struct TerrainPlacement {
  PieceOrientation orientation;
  const ThemePiece* piece = nullptr;  // into its rule's pieces
  std::array<double, 2> position{};   // where the piece's own origin goes
  double scale = 1.0;
  bool operator==(const TerrainPlacement&) const = default;
};

struct CellHash {
  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& c) const;
};
using CellSet = std::unordered_set<std::pair<std::int64_t, std::int64_t>, CellHash>;

struct DetailFit {
  std::array<double, 2> spot{};
  double scale = 1.0;
};

// Tries the piece at t, 0.85·t and 0.7·t; it fits at the first size where
// every footprint point (or, without a footprint, its origin) falls in an
// allowed cell.
std::optional<DetailFit> fit_detail_piece(const CellSet& allowed, const ThemePiece& piece,
                                          const PieceOrientation& orientation,
                                          const std::function<std::array<double, 2>(double)>& spot, double scale);

// The placements for the cells, cells in list order, then rules in list
// order, then copies in order.
std::vector<TerrainPlacement> theme_terrain(std::span<const TerrainRule> rules, std::span<const TerrainCell> cells);

}  // namespace tessaloom::game
