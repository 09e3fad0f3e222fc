/*
 * Writes the entities for a level's floors, one height layer at a time. For each cell that isn't a
 * wall, write_floors looks up the top's look and hands the cell to the beach, garden or tile
 * writer. The bit masks of open and walled neighbours tell the garden and tile writers which edges
 * a cell has. Once the tops of all layers are written, two more passes over the layers add the
 * details of cobblestone and then parquet. The theme records and the texture list are shared by
 * these steps, and the first failure ends the work.
 */
#include "game/conversion/level_floors.h"

#include <array>

#include "game/conversion/entity_look.h"
#include "game/conversion/floor_tiles.h"
#include "game/conversion/place_pieces.h"

namespace tessaloom::game {

namespace {

using levels::BlockCategory;

constexpr std::uint8_t kCobblestone = 0;
constexpr std::uint8_t kMarble = 1;
constexpr std::uint8_t kParquet = 2;

// Side bit i's neighbour, and corner bit i's diagonal, which lies between
// side bits i and (i + 1) mod 4.
constexpr std::array<std::array<std::int64_t, 2>, 4> kSides = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
// Bits 0 to 3 of a side mask stand for east, north, west and south. Corner bit 0 is the north-east
// diagonal, between sides 0 and 1, and corner bit 3 lies between sides 3 and 0. The two tables
// must keep this order together.
constexpr std::array<std::array<std::int64_t, 2>, 4> kCorners = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

// With present true a bit marks a neighbour that is in the map, with false one that is missing. If
// just the east neighbour is in the map, the results are 1 and 14.
template <typename Map>
std::uint8_t side_mask(const Map& map, std::int64_t x, std::int64_t y, bool present) {
  std::uint8_t mask = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if (map.contains({x + kSides[i][0], y + kSides[i][1]}) == present) mask |= static_cast<std::uint8_t>(1u << i);
  }
  return mask;
}

// Corners whose diagonal is (or isn't) in the map while both sides beside
// it are (or aren't) too.
template <typename Map>
std::uint8_t corner_mask(const Map& map, std::int64_t x, std::int64_t y, bool diagonal_in, bool sides_in) {
  // For open corners (diagonal out, sides in), a map with the east and north neighbours but not
  // the north-east one sets bit 0. If the north neighbour is missing too, the bit stays clear and
  // the gap shows up in the side mask instead.
  std::uint8_t mask = 0;
  for (unsigned i = 0; i < 4; ++i) {
    const auto& a = kSides[i];
    const auto& b = kSides[(i + 1) % 4];
    const bool diagonal = map.contains({x + kCorners[i][0], y + kCorners[i][1]});
    const bool side_a = map.contains({x + a[0], y + a[1]});
    const bool side_b = map.contains({x + b[0], y + b[1]});
    if (diagonal == diagonal_in && side_a == sides_in && side_b == sides_in) mask |= static_cast<std::uint8_t>(1u << i);
  }
  return mask;
}

// Every layer cell without the wall flag has its top's look.
const TopLook* top_look(const HeightLayer& layer, const LayerCell& cell) {
  const auto found = layer.top_looks.find({cell.x, cell.y});
  return found == layer.top_looks.end() ? nullptr : &found->second;
}

Status no_look() { return error("a floor cell of a height layer has no look"); }

Status no_themes() { return error("the level needs theme pieces and the build has no theme builders"); }

// The theme builder picks the pieces and fills placements, which are then placed at the layer's
// height. The same chosen object goes to each beach cell of a layer, so the caller must not reset
// it between cells.
Status write_beach(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                   const ThemeBuilders& themes, std::int64_t z, std::uint8_t variant, const LayerCell& cell,
                   ChosenTops& chosen, ThemeRecords& records) {
  // The layer's z is the height of the surface, so the blocks that carry it lie at z - 1. Walls
  // count as land as well as floors, and the test reads the whole level's cells, not just this
  // layer's.
  const CellTest is_land = [&](std::int64_t x, std::int64_t y) {
    const GridCell below{x, y, z - 1};
    return cells.floor_cells.contains(below) || cells.wall_cells.contains(below);
  };
  // Deep pieces are allowed just for beaches at height 0 in a level whose empty cells are water.
  const bool allow_deep = z == 0 && level.empty == levels::EmptyLook::Water;
  std::vector<Placement> placements;
  const BeachOutcome outcome = themes.build_beach(variant, cell.x, cell.y, is_land, allow_deep, chosen, placements);
  std::set<std::size_t>& used = records.beach_levels[variant];
  // An outcome without a placed top has no level index to record.
  if (outcome.placed_top) used.insert(outcome.level_index);
  return place_pieces(builder, placements, static_cast<double>(z));
}

// Hands the theme builder all four masks of the cell, the layer's wall cells and a test for marble
// neighbours. A neighbour with no top in the layer counts as not marble.
Status write_garden(EntityBuilder& builder, const ThemeBuilders& themes, const HeightLayer& layer,
                    const LayerCellSet& wall_cells, std::int64_t z, const LayerCell& cell, ThemeRecords& records) {
  const CellTest marble_here = [&](std::int64_t x, std::int64_t y) {
    const auto top = layer.top_looks.find({x, y});
    return top != layer.top_looks.end() && top->second == TopLook{BlockCategory::Floor, kMarble};
  };
  std::vector<Placement> placements;
  themes.decorate_garden(cell.x, cell.y, open_sides(layer, cell.x, cell.y), open_corners(layer, cell.x, cell.y),
                         walled_sides(layer, cell.x, cell.y), walled_corners(layer, cell.x, cell.y), wall_cells,
                         marble_here, placements);
  // Set before the pieces are placed, so it is true even when placing them fails.
  records.garden_dressed = true;
  return place_pieces(builder, placements, static_cast<double>(z));
}

// The open sides and corners select the piece and its quarter turns. The cell's position goes into
// the choice too, so equal masks in different places may be told apart.
Status write_tile(EntityBuilder& builder, const TiledFloorLook& look, const HeightLayer& layer, std::int64_t z,
                  const LayerCell& cell, ThemeRecords& records, std::vector<std::string>& textures) {
  const TileChoice choice =
      choose_tile(look, open_sides(layer, cell.x, cell.y), open_corners(layer, cell.x, cell.y), cell.x, cell.y);
  return write_entity_look(builder, records.distinct_pieces, textures, *choice.piece, static_cast<double>(cell.x),
                           static_cast<double>(cell.y), PieceOrientation::quarter_turns(choice.turns), 1.0,
                           static_cast<double>(z));
}

// Gathers one terrain list per layer: all its wall cells, and the floor cells of this variant.
// Floor cells with another look are left out altogether, so they count neither as floor nor as
// wall.
Status write_details(EntityBuilder& builder, const HeightLayers& layers, std::uint8_t variant,
                     const TiledFloorLook& look, ThemeRecords& records, std::vector<std::string>& textures) {
  for (const auto& [z, layer] : layers) {
    std::vector<TerrainCell> terrain;
    bool any_floor = false;
    for (const LayerCell& cell : layer.cells) {
      if (cell.wall) {
        terrain.push_back({cell.x, cell.y, true});
        continue;
      }
      const TopLook* top = top_look(layer, cell);
      if (top == nullptr) return no_look();
      if (*top != TopLook{BlockCategory::Floor, variant}) continue;
      terrain.push_back({cell.x, cell.y, false});
      any_floor = true;
    }
    // The floor lists only ever place on floor cells; walls just guide them.
    if (!any_floor) continue;
    for (const TerrainPlacement& placement : theme_terrain(look.details, terrain)) {
      Status made = write_entity_look(builder, records.distinct_pieces, textures, *placement.piece,
                                      placement.position[0], placement.position[1], placement.orientation,
                                      placement.scale, static_cast<double>(z));
      if (!made) return made;
    }
  }
  return {};
}

}  // namespace

std::uint8_t open_sides(const HeightLayer& layer, std::int64_t x, std::int64_t y) {
  return side_mask(layer.top_looks, x, y, false);
}

// A corner is open only where both sides beside it have tops, so it never touches a side that
// open_sides reports.
std::uint8_t open_corners(const HeightLayer& layer, std::int64_t x, std::int64_t y) {
  return corner_mask(layer.top_looks, x, y, false, true);
}

std::uint8_t walled_sides(const HeightLayer& layer, std::int64_t x, std::int64_t y) {
  return side_mask(layer.wall_looks, x, y, true);
}

// The opposite condition to open_corners: the diagonal has a wall and both sides beside it have
// none, so a corner reported here never touches a side that walled_sides reports.
std::uint8_t walled_corners(const HeightLayer& layer, std::int64_t x, std::int64_t y) {
  return corner_mask(layer.wall_looks, x, y, true, false);
}

// The themes pointer may be null as long as no beach or marble cell turns up; the first one that
// does ends the call with an error. Entities written before a failure stay in the builder.
Status write_floors(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                    const HeightLayers& layers, const ThemeBuilders* themes, ThemeRecords& records,
                    std::vector<std::string>& textures) {
  for (const auto& [z, layer] : layers) {
    // Fresh for each layer, so choices made for the beaches at one height don't carry over to the
    // next.
    ChosenTops chosen;
    std::set<PlanCell> wall_set;
    // Only the positions of the walls matter here, not their looks. The set is built once per
    // layer and serves all its garden cells.
    for (const auto& [cell, look] : layer.wall_looks) wall_set.insert(cell);
    const LayerCellSet wall_cells(wall_set);
    for (const LayerCell& cell : layer.cells) {
      if (cell.wall) continue;
      const TopLook* top = top_look(layer, cell);
      if (top == nullptr) return no_look();
      const TopLook look = *top;
      // Starts as success, so a floor variant that matches no branch writes nothing and the loop
      // goes on.
      Status made;
      if (look.category == BlockCategory::Beach) {
        if (themes == nullptr) return no_themes();
        made = write_beach(builder, level, cells, *themes, z, look.variant, cell, chosen, records);
      } else if (look.variant == kMarble) {
        if (themes == nullptr) return no_themes();
        made = write_garden(builder, *themes, layer, wall_cells, z, cell, records);
      } else if (look.variant == kCobblestone) {
        made = write_tile(builder, cobblestone_floor(), layer, z, cell, records, textures);
      } else if (look.variant == kParquet) {
        made = write_tile(builder, parquet_floor(), layer, z, cell, records, textures);
      }
      if (!made) return made;
    }
  }
  // The details wait until the loop above has written the tops of all the layers.
  if (Status made = write_details(builder, layers, kCobblestone, cobblestone_floor(), records, textures); !made) {
    return made;
  }
  return write_details(builder, layers, kParquet, parquet_floor(), records, textures);
}

}  // namespace tessaloom::game
