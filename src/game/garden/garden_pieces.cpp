/*
 * Turns the entities of one level into the catalogue that cells are dressed from. Wall sets and
 * garden wall pieces first give the floor and wall cells; from these each floor cell gets its side
 * and corner masks, and then the decorations standing on it. Separately, one representative per
 * mesh is chosen, and the marble pieces are made from those representatives, so that step has to
 * come last. A level without a floor, the parquet tile or the source border piece gives an error
 * instead.
 */
#include "game/garden/garden_pieces.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <tuple>
#include <utility>
#include <variant>

#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

using Cell = std::pair<std::int64_t, std::int64_t>;

constexpr std::string_view kLevel = "heroes1_18";
constexpr std::string_view kParquet = "TER_TILE_Parquet_A_1x1m_A";
constexpr std::string_view kBorderSource = "TER_TILE_Marble_Pattern_Border_B_1M_A";

// The index is the bit number in the masks, and corner i lies between side i and side i + 1,
// wrapping from 3 to 0. The corner arithmetic in `garden_pieces` and the turning of templates
// depend on this order.
constexpr std::array<Cell, 4> kSides = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
constexpr std::array<Cell, 4> kCorners = {{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};

Error missing(std::string_view what) {
  return error(fmt::format("the game's levels have changed: {} has no {}", kLevel, what));
}

// Anything that isn't ruled out counts as decoration: a missing or non-numeric height passes, and
// so does a mesh that isn't a string.
bool is_garden_decoration(const GameEntity& entity) {
  if (const PropertyValue* z = entity_property(entity, "position.z")) {
    if (const auto* f = std::get_if<double>(&z->value)) {
      // Written as a negated comparison so that NaN is rejected too; `*f > 3.0` would let it
      // through.
      if (!(*f <= 3.0)) return false;
    } else if (const auto* i = std::get_if<Int128>(&z->value)) {
      if (!(static_cast<double>(*i) <= 3.0)) return false;
    }
  }
  if (const PropertyValue* mesh = entity_property(entity, "mesh")) {
    if (const auto* s = std::get_if<std::string>(&mesh->value)) {
      if (starts_with_any(*s, {"TER_TILE", "TER_TileSet", "Shape_Plane", "ARCH_EURO_Gardens_Hedge",
                               "ARCH_EURO_Bldg_Grounder", "ARCH_EURO_Bldg_Wall_Garden", "ARCH_EURO_Bldg_Ridge",
                               "ARCH_EURO_Dungeon_Fence"}))
        return false;
    }
  }
  return true;
}

using Variant = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, Int128>;

// Heights are compared in hundredths and scales in whole percent, so tiny differences don't split
// a group. Missing or non-integer flags count as 0.
Variant variant_of_piece(const GameEntity& entity) {
  const PropertyValue* flags = entity_property(entity, "entity_flags");
  const auto* i = flags ? std::get_if<Int128>(&flags->value) : nullptr;
  return {round_away(read_number(entity, "position.z") * 100.0), scale_percent(entity, 'x'), scale_percent(entity, 'y'),
          scale_percent(entity, 'z'), i ? *i : Int128(0)};
}

// `source` must be in `pieces`; `garden_pieces` checks both sources before it calls this. The copy
// gets height 0.0 whatever the source had, and the source entity stays unchanged.
GardenPiece copy_piece_as(const std::map<std::string, GardenPiece, std::less<>>& pieces, std::string_view source,
                          std::string_view mesh) {
  GardenPiece piece{pieces.find(source)->second.entity, 0.0};
  piece.entity.properties.insert_or_assign("mesh", str_value(std::string(mesh)));
  return piece;
}

// A border piece found in the level keeps its own entity but loses its height. The weighted lists
// repeat suffixes, so the same name can be added several times with equal content.
template <std::size_t N>
void add_borders(const std::map<std::string, GardenPiece, std::less<>>& pieces,
                 const std::array<std::string_view, N>& suffixes,
                 std::vector<std::pair<std::string, GardenPiece>>& out) {
  for (const std::string_view suffix : suffixes) {
    std::string name = fmt::format("{}{}", kBorderPrefix, suffix);
    if (const auto found = pieces.find(name); found != pieces.end())
      out.emplace_back(name, GardenPiece{found->second.entity, 0.0});
    else
      out.emplace_back(name, copy_piece_as(pieces, kBorderSource, name));
  }
}

}  // namespace

std::int64_t scale_percent(const GameEntity& entity, char axis) {
  const PropertyValue* value = entity_property(entity, std::string("scale.") + axis);
  if (!value) return 100;
  if (const auto* f = std::get_if<double>(&value->value)) return round_away(*f * 100.0);
  if (const auto* i = std::get_if<Int128>(&value->value)) return round_away(static_cast<double>(*i) * 100.0);
  return 100;
}

Result<GardenCatalogue> garden_pieces(const std::vector<GameEntity>& entities, const std::vector<std::string>& textures,
                                      const std::vector<std::string>& /*meshes*/) {
  std::set<Cell> floor, walls;
  for (const GameEntity& entity : entities) {
    if (entity.type_name != "Wall_Set") continue;
    // Cells below z = 0 are floor and the rest are walls; a cell may end up in both sets.
    for (const ThemeCell& c : wall_bits(entity)) (c.z < 0 ? floor : walls).insert({c.x, c.y});
  }
  const std::vector<const GameEntity*> pieces_in_level = inanimate_entities(entities);
  for (const GameEntity* entity : pieces_in_level) {
    if (!entity_mesh(*entity).starts_with("ARCH_EURO_Bldg_Wall_Garden")) continue;
    const double px = read_number(*entity, "position.x"), py = read_number(*entity, "position.y");
    const std::int64_t rx = snap(px), ry = snap(py);
    // A garden wall piece blocks a cell only when it stands less than a quarter from the centre on
    // both axes: x = 3.125 blocks column 3, while 3.3 blocks nothing.
    if (std::abs(px - static_cast<double>(rx)) < 0.25 && std::abs(py - static_cast<double>(ry)) < 0.25)
      walls.insert({rx, ry});
  }
  // A wall wins over floor on the same cell. The emptiness check has to follow this, and must come
  // before `floor.begin()` is read below.
  for (const Cell& c : walls) floor.erase(c);
  if (floor.empty()) return missing("floor");

  std::int64_t min_x = floor.begin()->first, max_x = min_x, min_y = floor.begin()->second, max_y = min_y;
  for (const auto* set : {&floor, &walls}) {
    for (const auto& [x, y] : *set) {
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  }
  // Cells outside the box around floor and walls count as blocked, so the garden's rim is walled
  // even without wall entities. A gap inside the box that is neither floor nor wall stays open.
  const auto blocked = [&](std::int64_t x, std::int64_t y) {
    return walls.contains({x, y}) || x < min_x || x > max_x || y < min_y || y > max_y;
  };

  // Grouped once so that each floor cell finds its pieces by key; each list keeps the order of the
  // entities.
  std::map<Cell, std::vector<const GameEntity*>> on_cell;
  for (const GameEntity* entity : pieces_in_level)
    on_cell[{snap(read_number(*entity, "position.x")), snap(read_number(*entity, "position.y"))}].push_back(entity);

  GardenCatalogue catalogue;
  for (const auto& [x, y] : floor) {
    GardenCell cell;
    cell.x = x;
    cell.y = y;
    std::uint8_t corners = 0;
    for (unsigned i = 0; i < 4; ++i) {
      // Neighbours are found with wrapping arithmetic, like every other
      // cell sum here: a cell at the edge of the range can't overflow.
      const auto nx = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + kSides[i].first);
      const auto ny = static_cast<std::int64_t>(static_cast<std::uint64_t>(y) + kSides[i].second);
      if (blocked(nx, ny)) cell.walled_sides |= std::uint8_t(1u << i);
      const auto cx = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + kCorners[i].first);
      const auto cy = static_cast<std::int64_t>(static_cast<std::uint64_t>(y) + kCorners[i].second);
      if (blocked(cx, cy)) corners |= std::uint8_t(1u << i);
    }
    const unsigned ws = cell.walled_sides;
    // Drops a corner when either side beside it is walled: `ws` covers side i, `ws >> 1` side i +
    // 1, and `ws << 3` brings side 0 round to corner 3. For walls 12 the removed bits are 12 | 6 =
    // 14, so only corner 0 can remain.
    cell.inner_corners = static_cast<std::uint8_t>(corners & ~(ws | (ws >> 1) | ((ws << 3) & 15u)) & 15u);
    if (const auto listed = on_cell.find({x, y}); listed != on_cell.end()) {
      for (const GameEntity* entity : listed->second) {
        if (!is_garden_decoration(*entity)) continue;
        // The clone keeps the orientation but not the position, which is stored as an offset from
        // the cell centre so that it can be turned with the template.
        cell.decorations.push_back({clone_entity(*entity, true), read_number(*entity, "position.x") - double(x),
                                    read_number(*entity, "position.y") - double(y),
                                    read_number(*entity, "position.z")});
      }
    }
    catalogue.floor_cells.push_back(std::move(cell));
  }
  // `floor` runs by x and then y, so the cells are put in row order here. Their coordinates are
  // unique, which makes the order independent of how the level lists its walls.
  std::stable_sort(catalogue.floor_cells.begin(), catalogue.floor_cells.end(),
                   [](const GardenCell& a, const GardenCell& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });

  // One representative per mesh: the first entity of its most common
  // variant (height, scale and flags), so an odd piece doesn't set the look.
  std::map<std::string, std::vector<const GameEntity*>> by_mesh;
  for (const GameEntity* entity : pieces_in_level) by_mesh[entity_mesh(*entity)].push_back(entity);
  for (const auto& [mesh, group] : by_mesh) {
    std::map<Variant, std::size_t> counts;
    std::vector<Variant> variants;
    for (const GameEntity* entity : group) variants.push_back(variant_of_piece(*entity)), ++counts[variants.back()];
    std::size_t best = 0;
    // The strict comparison keeps the earliest entity on a tie: with one piece of each of two
    // variants, the first stays.
    for (std::size_t i = 1; i < group.size(); ++i)
      if (counts[variants[i]] > counts[variants[best]]) best = i;
    // Unlike a decoration, a representative loses its orientation as well; its height is kept
    // apart in `base_height`.
    catalogue.pieces.emplace(mesh, GardenPiece{clone_entity(*group[best], false),
                                               read_number(*group[best], "position.z")});
  }
  if (!catalogue.pieces.contains(kParquet)) return missing(kParquet);
  if (!catalogue.pieces.contains(kBorderSource)) return missing(kBorderSource);

  std::vector<std::pair<std::string, GardenPiece>> marble;
  marble.emplace_back(std::string(kMarbleTile), copy_piece_as(catalogue.pieces, kParquet, kMarbleTile));
  add_borders(catalogue.pieces, kEdgeSuffixes, marble);
  add_borders(catalogue.pieces, kCornerSuffixes, marble);
  add_borders(catalogue.pieces, kDoubleSuffixes, marble);
  add_borders(catalogue.pieces, kCapSuffixes, marble);
  add_borders(catalogue.pieces, kSquareSuffixes, marble);
  add_borders(catalogue.pieces, kDoubleCornerSuffixes, marble);
  add_borders(catalogue.pieces, kSingleCornerSuffixes, marble);
  // Overwrites what the level itself had under these names, so the plain marble tile is the
  // parquet copy even when the level has its own.
  for (auto& [name, piece] : marble) catalogue.pieces.insert_or_assign(name, std::move(piece));
  catalogue.textures = textures;
  return catalogue;
}

}  // namespace tessaloom::game
