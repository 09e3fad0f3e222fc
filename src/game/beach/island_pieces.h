// The island catalogue: from five of the game's levels, the core and rock
// column of each beach variant with its surface height, and the island
// tops, the shore pieces around one island cell together with the shape of
// the island there, for the beach builder to copy onto matching cells.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "game/beach/island_bounds.h"
#include "game/entities/game_entity.h"
#include "game/theme/game_level.h"

namespace tessaloom::game {

using IslandCell = std::pair<std::int64_t, std::int64_t>;

struct TopPiece {
  std::array<GameEntity, 4> variants;  // by beach variant
  std::array<bool, 4> tinted{};        // a material was replaced by the variant's ground
  std::vector<IslandCell> covered;     // neighbour offsets whose centre the outline overlaps
  std::optional<std::vector<Point2>> outline;  // in the cell's frame; none when it lies under water
  Point2 offset{};                     // from the cell
  double z = 0.0;
  bool deep = false;
  bool rock = false;
};

struct IslandTop {
  std::vector<TopPiece> pieces;  // entity order
  std::set<IslandCell> around;   // offsets in −2..2 with ground
  std::uint64_t level = 0;       // template level index 0 to 4
  IslandCell cell{};
  std::uint8_t sides = 0;  // side bits of ground neighbours
};

// A top turned by r quarter turns, by its index among the tops.
struct TurnedTop {
  std::size_t top = 0;
  std::uint8_t r = 0;
};

struct IslandCatalogue {
  std::vector<IslandTop> tops;  // level by level, within a level by (x, y)
  std::vector<GameEntity> cores;    // by variant 0 to 3
  std::vector<GameEntity> columns;  // by variant 0 to 3
  std::vector<double> heights;      // by variant 0 to 3
  std::vector<std::vector<std::string>> textures;  // by level index 0 to 4
  // The table the builder measures cores and columns with.
  const IslandBoundsTable* bounds = nullptr;
  // The tops whose sides turned by r give a mask, in tops order and
  // ascending r: per level and mask, and over all levels per mask.
  std::array<std::array<std::vector<TurnedTop>, 16>, 5> by_level_sides;
  std::array<std::vector<TurnedTop>, 16> by_sides;
};

// The template levels in index order; the first four stand for beach
// variants 0 to 3.
inline constexpr std::array<std::string_view, 5> kIslandLevels = {"mundane_mirror", "mirror_3", "mirror_12",
                                                                  "ricochet_v2", "mirror_4"};

std::string_view ground_material(std::uint8_t variant);
std::string_view core_mesh(std::uint8_t variant);

// clone_entity without orientation, then without scale and tints, with the
// mesh and a one-material list put in.
GameEntity copy_as_template(const GameEntity& entity, std::string_view mesh, std::string_view material);

// Fills the by-sides lists from the tops; island_pieces does it, a
// catalogue made by hand needs it once its tops are in.
void index_island_tops(IslandCatalogue& catalogue);

// `bounds` outlives the catalogue.
Result<IslandCatalogue> island_pieces(const std::map<std::string, GameLevel, std::less<>>& levels,
                                      const IslandBoundsTable& bounds = island_bounds());

}  // namespace tessaloom::game
