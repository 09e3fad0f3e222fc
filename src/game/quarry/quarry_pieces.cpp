/*
 * Turns the entities of the quarry level into a catalogue of template cells. Wall cells come
 * first: those with another wall cell right below become template cells, each with a mask of its
 * walled sides. Every qualifying piece is then given to at most one cell of its column, with its
 * offset and how far it reaches past each edge. Cells that received no quarry block are dropped,
 * the first Block_C left becomes the block for all walls, and the lists by mask are built last,
 * because they refer to cells by index.
 */
#include "game/quarry/quarry_pieces.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "game/conversion/removal_filters.h"
#include "game/quarry/build_quarry.h"
#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

// Bounds in the mesh's own space, before a piece's scale and orientation.
struct MeshBox {
  std::string_view mesh;
  double min_x, min_y, min_z, max_x, max_y, max_z;
};

// Looked up by the exact mesh name, unlike the prefixes in is_candidate, so many accepted pieces
// have no box here.
constexpr std::array<MeshBox, 6> kBoxes = {{
    {"TER_MTN_Quarry_Block_C", -0.538, -0.498, -0.073, 0.523, 0.498, 1.054},
    {"TER_MTN_Quarry_Block_D", -0.896, -0.484, -0.075, 0.967, 0.565, 1.054},
    {"ARCH_ANCI_Ruins_Top_A", -0.518, -0.522, -0.024, 0.549, 0.51, 0.727},
    {"ARCH_ANCI_Ruins_Top_B", -0.518, -0.522, -0.024, 0.549, 0.51, 0.727},
    {"ARCH_ANCI_Ruins_Top_C", -0.518, -0.522, -0.246, 0.532, 0.566, 0.123},
    {"TER_FILL_Grass_Dirt_A", -0.509, -0.464, -0.613, 0.536, 0.54, 0.587},
}};

// Extents relative to the piece's position; all zeros stand for a point.
struct Footprint {
  double min_x = 0.0, min_y = 0.0, max_x = 0.0, max_y = 0.0;
};

// The box's eight corners placed by the piece's scale and orientation;
// NaN coordinates are left out, so they never decide a side.
Footprint footprint(const GameEntity& entity, std::string_view mesh) {
  const MeshBox* box = nullptr;
  for (const MeshBox& b : kBoxes)
    if (b.mesh == mesh) box = &b;
  // A mesh without a box counts as a point, so its overhangs follow from its position alone.
  if (!box) return {};
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starts inside out so that the first real corner sets both ends. If every x is NaN, the x
  // overhangs become minus infinity, which reads as staying inside.
  Footprint f{inf, inf, -inf, -inf};
  // Bits 0, 1 and 2 of i pick the maximum on x, y and z: i = 5 is max x, min y, max z.
  for (unsigned i = 0; i < 8; ++i) {
    const Offset3 corner = entity_scale_orientation(
        entity, {(i & 1) ? box->max_x : box->min_x, (i & 2) ? box->max_y : box->min_y,
                 (i & 4) ? box->max_z : box->min_z});
    if (!std::isnan(corner[0])) f.min_x = std::min(f.min_x, corner[0]), f.max_x = std::max(f.max_x, corner[0]);
    if (!std::isnan(corner[1])) f.min_y = std::min(f.min_y, corner[1]), f.max_y = std::max(f.max_y, corner[1]);
  }
  return f;
}

// Matches by prefix, so every variant of a listed family qualifies; a mesh that is absent or isn't
// a string does not.
bool is_candidate(const GameEntity& entity) {
  if (!is_inanimate_piece(entity)) return false;
  const PropertyValue* mesh = entity_property(entity, "mesh");
  const auto* text = mesh ? std::get_if<std::string>(&mesh->value) : nullptr;
  if (!text || text->size() < 4) return false;
  return starts_with_any(*text, {"TER_MTN_Quarry_Block", "ARCH_ANCI_Ruins_Top", "TER_FILL_Grass_Dirt", "FOL_",
                                 "Snow_Flowers", "TER_Grass", "ISLE_StoneInsert_Pebble", "TER_MTN_Sharp_Rubble",
                                 "TER_MTN_Craggy_Grounder"});
}

// Adds as unsigned because signed overflow is undefined; a cell at the end of the range wraps
// round.
ThemeCell plus(const ThemeCell& c, std::int64_t dx, std::int64_t dy, std::int64_t dz) {
  const auto add = [](std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
  };
  return {add(c.x, dx), add(c.y, dy), add(c.z, dz)};
}

}  // namespace

Result<QuarryCatalogue> quarry_pieces(const std::vector<GameEntity>& entities, const std::vector<std::string>& textures,
                                      const std::vector<std::string>& /*meshes*/) {
  // A set, so a cell covered by several Wall_Sets counts once.
  std::set<ThemeCell> walls;
  for (const GameEntity& entity : entities)
    if (entity.type_name == "Wall_Set")
      for (const ThemeCell& c : wall_bits(entity)) walls.insert(c);

  // (z, y, x) order: the set's own order is (x, y, z).
  std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> upper;
  // Walls at z = 0, 1 and 2 give the upper cells 1 and 2; the lowest has nothing under it.
  for (const ThemeCell& c : walls)
    if (walls.contains(plus(c, 0, 0, -1))) upper.insert({c.z, c.y, c.x});
  std::vector<QuarryCell> cells;
  for (const auto& [z, y, x] : upper) {
    QuarryCell cell;
    cell.x = x, cell.y = y, cell.z = z;
    const ThemeCell c{x, y, z};
    // This order fixes the mask bits: +x is 1, +y is 2, −x is 4, −y is 8. A quarter turn moves a
    // wall to the next bit, so the order can't change on its own.
    const std::array<ThemeCell, 4> sides = {plus(c, 1, 0, 0), plus(c, 0, 1, 0), plus(c, -1, 0, 0), plus(c, 0, -1, 0)};
    for (unsigned i = 0; i < 4; ++i)
      if (walls.contains(sides[i])) cell.walled_sides |= std::uint8_t(1u << i);
    cells.push_back(std::move(cell));
  }

  // The cells of each column, still in (z, y, x) order, so a candidate
  // looks only at its own column.
  std::map<std::pair<std::int64_t, std::int64_t>, std::vector<QuarryCell*>> columns;
  // Points into `cells`, which must not grow or be reordered until the pieces are handed out.
  for (QuarryCell& cell : cells) columns[{cell.x, cell.y}].push_back(&cell);
  for (const GameEntity& entity : entities) {
    if (!is_candidate(entity)) continue;
    const double px = read_number(entity, "position.x"), py = read_number(entity, "position.y"),
                 pz = read_number(entity, "position.z");
    const auto column = columns.find({snap(px), snap(py)});
    if (column == columns.end()) continue;
    for (QuarryCell* found : column->second) {
      QuarryCell& cell = *found;
      const double dz = pz - static_cast<double>(cell.z);
      // Written as a negation so that a NaN height is refused as well. Both limits belong to the
      // range.
      if (!(dz >= -0.75 && dz <= 3.0)) continue;
      const double dx = px - static_cast<double>(cell.x), dy = py - static_cast<double>(cell.y);
      const Footprint f = footprint(entity, entity_mesh(entity));
      // A Block_C scaled by 1.5 along x at dx = 0 reaches 0.523 × 1.5 − 0.5 = 0.2845 past +x.
      cell.decorations.push_back({clone_entity(entity, true), dx, dy, dz, dx + f.max_x - 0.5, dy + f.max_y - 0.5,
                                  -0.5 - (dx + f.min_x), -0.5 - (dy + f.min_y)});
      // The column runs upwards, so the lowest cell that fits keeps the piece and no piece is
      // stored twice.
      break;
    }
  }

  QuarryCatalogue catalogue;
  for (QuarryCell& cell : cells) {
    bool has_block = false;
    for (const QuarryDecoration& d : cell.decorations)
      has_block = has_block || entity_mesh(d.entity).starts_with("TER_MTN_Quarry_Block");
    // Any quarry block keeps the cell, not just Block_C. Moving in order preserves the sorting,
    // and `columns` is of no use from here on.
    if (has_block) catalogue.cells.push_back(std::move(cell));
  }
  const GameEntity* block = nullptr;
  for (const QuarryCell& cell : catalogue.cells) {
    for (const QuarryDecoration& d : cell.decorations) {
      if (entity_mesh(d.entity) == "TER_MTN_Quarry_Block_C") {
        block = &d.entity;
        break;
      }
    }
    if (block) break;
  }
  if (!block) return error("the game's levels have changed: double_the_fun has no quarry walls");
  // Works on a clone, so the decoration it came from keeps its own scale.
  catalogue.block = clone_entity(*block, false);
  // The call in the condition does the work, and repeats until no scale property is found: the
  // scale of a wall's block comes from its placement.
  while (next_scale_property(catalogue.block.properties)) {
  }
  prune_defaults(catalogue.block);
  catalogue.textures = textures;
  index_quarry_cells(catalogue);
  return catalogue;
}

}  // namespace tessaloom::game
