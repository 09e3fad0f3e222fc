/*
 * Gathers building material for islands from five fixed levels, one pass of island_pieces per
 * level. A pass picks the candidate entities, reads the ground cells from the wall sets, and finds
 * the island cells, which are ground cells whose centre lies inside a surfacing ISLE_ footprint.
 * The first four levels also give a core, a column and a surface height, so there the level index
 * doubles as the variant. Other pieces are grouped by nearest ground cell and handed to that
 * cell's top. Indexing by sides comes last, because it stores positions in the finished list of
 * tops.
 */
#include "game/beach/island_pieces.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "game/conversion/removal_filters.h"
#include "game/theme/piece_readers.h"
#include "game/theme/turns.h"

namespace tessaloom::game {
namespace {

Error changed(std::string_view level, std::string_view what) {
  return error(fmt::format("the game's levels have changed: {} has no {}", level, what));
}

// The level index matters in one case: kelp is refused in level 3 and accepted in the others. An
// entity whose mesh is absent or isn't a string is refused, so later steps can read a mesh from
// each candidate.
bool is_candidate(const GameEntity& entity, std::size_t level_index) {
  if (!is_inanimate_piece(entity)) return false;
  const PropertyValue* mesh = entity_property(entity, "mesh");
  const auto* text = mesh ? std::get_if<std::string>(&mesh->value) : nullptr;
  if (!text) return false;
  if (!starts_with_any(*text, {"ISLE_", "TER_MTN_Cave_Debris", "TER_Grass", "TER_DET", "TER_Snow"})) return false;
  if (text->starts_with("TER_DET_Grounder_A")) return false;
  return !(level_index == 3 && text->starts_with("TER_DET_Kelp_"));
}

struct Nearest {
  IslandCell cell;
  double chebyshev = 0.0;
};

// The ground cell nearest to (x, y) within 1.5 cells by the larger of the
// two distances, then the squared distance, then the smaller cell. A point
// with a NaN coordinate has no nearest cell: hash order would decide.
std::optional<Nearest> nearest_ground(const std::set<IslandCell>& ground, double x, double y) {
  if (std::isnan(x) || std::isnan(y) || ground.empty()) return std::nullopt;
  std::optional<Nearest> best;
  double best_sq = 0.0;
  const auto consider = [&](const IslandCell& g) {
    const double ddx = x - static_cast<double>(g.first), ddy = y - static_cast<double>(g.second);
    const double cheb = std::max(std::abs(ddx), std::abs(ddy));
    if (!(cheb <= 1.5)) return;
    const double sq = ddx * ddx + ddy * ddy;
    if (!best || cheb < best->chebyshev || (cheb == best->chebyshev && (sq < best_sq || (sq == best_sq && g < best->cell)))) {
      best = Nearest{g, cheb};
      best_sq = sq;
    }
  };
  constexpr double kNear = 4503599627370496.0;  // 2^52: cells around the point are whole doubles
  if (std::abs(x) < kNear && std::abs(y) < kNear) {
    // Looking up a few cells replaces a scan of the whole set: x = 4.5 gives 3 to 6, and an axis
    // has at most four values. For huge coordinates these casts could overflow, so the scan takes
    // over under the same rule.
    const auto x0 = static_cast<std::int64_t>(std::ceil(x - 1.5)), x1 = static_cast<std::int64_t>(std::floor(x + 1.5));
    const auto y0 = static_cast<std::int64_t>(std::ceil(y - 1.5)), y1 = static_cast<std::int64_t>(std::floor(y + 1.5));
    for (std::int64_t gx = x0; gx <= x1; ++gx)
      for (std::int64_t gy = y0; gy <= y1; ++gy)
        if (ground.contains({gx, gy})) consider({gx, gy});
  } else {
    for (const IslandCell& g : ground) consider(g);
  }
  return best;
}

// Separating axes: the two grid axes and each outline edge's normal; the
// shapes overlap unless some axis keeps their projections strictly apart.
bool overlaps_square(const std::vector<Point2>& outline, double cx, double cy) {
  constexpr double h = 0.09999999999999998;
  const std::array<Point2, 4> square = {{{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}}};
  std::vector<Point2> axes = {{1.0, 0.0}, {0.0, 1.0}};
  for (std::size_t k = 0; k < outline.size(); ++k) {
    const Point2& prev = outline[(k + outline.size() - 1) % outline.size()];
    const Point2& cur = outline[k];
    // The edge turned by a quarter. Its length isn't normalised, as both shapes are projected on
    // the same axis and just the order of the projections counts.
    axes.push_back({prev[1] - cur[1], cur[0] - prev[0]});
  }
  for (const Point2& axis : axes) {
    double omin = std::numeric_limits<double>::infinity(), omax = -omin, smin = omin, smax = -omin;
    for (const Point2& p : outline) {
      const double d = p[0] * axis[0] + p[1] * axis[1];
      omin = std::min(omin, d), omax = std::max(omax, d);
    }
    for (const Point2& p : square) {
      const double d = p[0] * axis[0] + p[1] * axis[1];
      smin = std::min(smin, d), smax = std::max(smax, d);
    }
    // Projections that merely touch count as apart.
    if (!(omax > smin) || !(smax > omin)) return false;
  }
  return true;
}

// Adds through unsigned integers, where overflow wraps, since signed overflow near the ends of the
// range would be undefined behaviour.
IslandCell plus(const IslandCell& c, std::int64_t dx, std::int64_t dy) {
  return {static_cast<std::int64_t>(static_cast<std::uint64_t>(c.first) + static_cast<std::uint64_t>(dx)),
          static_cast<std::int64_t>(static_cast<std::uint64_t>(c.second) + static_cast<std::uint64_t>(dy))};
}

// Works on a clone, so the level's entity stays as it was. tinted reports a match in the
// materials, even where the old text equals the new ground; without a materials list it stays
// false.
GameEntity with_ground(const GameEntity& entity, const std::set<std::string>& replace, std::string_view ground,
                       bool& tinted) {
  GameEntity copy = clone_entity(entity, true);
  tinted = false;
  const auto found = copy.properties.find("materials");
  if (found == copy.properties.end()) return copy;
  if (auto* list = std::get_if<PropertyList>(&found->second.value)) {
    for (PropertyValue& element : *list) {
      const auto* text = std::get_if<std::string>(&element.value);
      if (text && replace.contains(*text)) {
        element = str_value(std::string(ground));
        tinted = true;
      }
    }
  }
  return copy;
}

}  // namespace

// Clearing first lets the call be repeated after the tops change. A top goes in under its four
// turns, and a symmetric mask repeats in one list: sides 15 stays 15, so list 15 gets r = 0, 1, 2
// and 3 for that top. The level must be below 5 and the mask below 16, as both index fixed arrays.
void index_island_tops(IslandCatalogue& catalogue) {
  for (auto& level : catalogue.by_level_sides)
    for (auto& list : level) list.clear();
  for (auto& list : catalogue.by_sides) list.clear();
  for (std::size_t i = 0; i < catalogue.tops.size(); ++i) {
    const IslandTop& top = catalogue.tops[i];
    for (std::uint8_t r = 0; r < 4; ++r) {
      const std::uint8_t turned = rotl4(top.sides, r);
      catalogue.by_level_sides[top.level][turned].push_back({i, r});
      catalogue.by_sides[turned].push_back({i, r});
    }
  }
}


std::string_view ground_material(std::uint8_t variant) {
  return variant == 1 ? "Ground_GrassRock_TintColor" : "Ground_RockSand_TintColor";
}

std::string_view core_mesh(std::uint8_t variant) { return variant == 3 ? "ISLE_Core_A" : "ISLE_Core_F"; }

GameEntity copy_as_template(const GameEntity& entity, std::string_view mesh, std::string_view material) {
  GameEntity copy = clone_entity(entity, false);
  // The body is empty because the call itself has to take away the property it finds; the loop
  // ends when none is left.
  while (next_look_property(copy.properties)) {
  }
  prune_defaults(copy);
  // Set after the stripping, so that neither step above can remove the new mesh or materials.
  copy.properties.insert_or_assign("mesh", str_value(std::string(mesh)));
  PropertyList materials;
  materials.push_back(str_value(std::string(material)));
  copy.properties.insert_or_assign("materials", list_value(std::move(materials)));
  return copy;
}

Result<IslandCatalogue> island_pieces(const std::map<std::string, GameLevel, std::less<>>& levels,
                                      const IslandBoundsTable& bounds) {
  IslandCatalogue catalogue;
  catalogue.bounds = &bounds;
  for (std::size_t index = 0; index < kIslandLevels.size(); ++index) {
    const std::string_view name = kIslandLevels[index];
    const auto found = levels.find(name);
    if (found == levels.end()) return error(fmt::format("the game's levels have changed: no {}", name));
    const GameLevel& level = found->second;
    catalogue.textures.push_back(level.textures);

    std::vector<const GameEntity*> candidates;
    for (const GameEntity& entity : level.entities)
      if (is_candidate(entity, index)) candidates.push_back(&entity);
    std::set<IslandCell> ground;
    for (const GameEntity& entity : level.entities)
      if (entity.type_name == "Wall_Set")
        for (const ThemeCell& c : wall_bits(entity))
          if (c.z == -1) ground.insert({c.x, c.y});

    std::vector<std::vector<Point2>> footprints;
    std::map<std::string, std::size_t> material_counts;
    for (const GameEntity* c : candidates) {
      const std::string mesh = entity_mesh(*c);
      if (!mesh.starts_with("ISLE_")) continue;
      const double px = read_number(*c, "position.x"), py = read_number(*c, "position.y"),
                   pz = read_number(*c, "position.z");
      IslandOutline f = island_footprint(*c, bounds);
      // The footprint's top is relative to the entity, so its height is added before the
      // comparison. Materials are counted for sunken pieces too, as that step stands outside this
      // condition.
      if (f.top + pz > -0.15) {
        for (Point2& p : f.points) p = {p[0] + px, p[1] + py};
        footprints.push_back(std::move(f.points));
      }
      if (const PropertyValue* materials = entity_property(*c, "materials"))
        if (const auto* list = std::get_if<PropertyList>(&materials->value))
          for (const PropertyValue& element : *list)
            if (const auto* text = std::get_if<std::string>(&element.value)) ++material_counts[*text];
    }
    std::set<IslandCell> island_cells;
    for (const IslandCell& g : ground) {
      const Point2 centre = {static_cast<double>(g.first), static_cast<double>(g.second)};
      for (const auto& f : footprints)
        if (inside_footprint(f, centre)) {
          island_cells.insert(g);
          break;
        }
    }
    if (material_counts.empty()) return changed(name, "islands");
    std::string dominant;
    std::size_t most = 0;
    // The strict comparison keeps the first of equal counts, and the map runs in text order: A and
    // B at 2 each give A.
    for (const auto& [material, count] : material_counts)
      if (count > most) dominant = material, most = count;

    const bool has_variant = index < 4;
    const auto variant = static_cast<std::uint8_t>(index);
    if (has_variant) {
      const GameEntity* core = nullptr;
      const GameEntity* column = nullptr;
      for (const GameEntity* c : candidates) {
        const std::string mesh = entity_mesh(*c);
        if (!core && mesh.starts_with("ISLE_Core")) core = c;
        if (!column && mesh.starts_with("ISLE_Rocky_")) column = c;
      }
      if (!core) return changed(name, "island tops");
      if (!column) return changed(name, "island rocks");
      catalogue.cores.push_back(copy_as_template(*core, core_mesh(variant), ground_material(variant)));
      catalogue.columns.push_back(copy_as_template(*column, "ISLE_Rocky_Column_A", ground_material(variant)));

      std::vector<double> tops;
      for (const GameEntity* c : candidates) {
        const std::string mesh = entity_mesh(*c);
        if (!mesh.starts_with("ISLE_Core")) continue;
        // Cores far from ground or under the surface don't count towards the height. A mesh
        // missing from the table is taken to have its top at the entity's position.
        if (!nearest_ground(ground, read_number(*c, "position.x"), read_number(*c, "position.y"))) continue;
        const auto b = island_mesh_bounds(mesh, bounds);
        const double top = read_number(*c, "position.z") + read_number(*c, "scale.z", 1.0) * (b ? b->max[2] : 0.0);
        if (top > -0.15) tops.push_back(top);
      }
      if (tops.empty()) return changed(name, "island tops");
      std::sort(tops.begin(), tops.end());
      // The lower median, an actual core height rather than an average: of four sorted values it
      // takes index (4 - 1) / 2 = 1.
      catalogue.heights.push_back(tops[(tops.size() - 1) / 2]);
    }

    std::set<std::string> every_material;
    for (const auto& [material, count] : material_counts) every_material.insert(material);
    const std::set<std::string> own_material = {dominant};

    std::map<IslandCell, std::vector<TopPiece>> groups;
    for (const GameEntity* c : candidates) {
      const std::string mesh = entity_mesh(*c);
      if (mesh.starts_with("ISLE_Core")) continue;
      const double px = read_number(*c, "position.x"), py = read_number(*c, "position.y"),
                   pz = read_number(*c, "position.z");
      // The negated form also rejects a NaN height, for which both plain comparisons would be
      // false.
      if (!(pz >= -1.7) || pz > 0.6) continue;
      const auto g = nearest_ground(ground, px, py);
      if (!g) continue;
      TopPiece piece;
      piece.offset = {px - static_cast<double>(g->cell.first), py - static_cast<double>(g->cell.second)};
      IslandOutline f = island_footprint(*c, bounds);
      for (Point2& p : f.points) p = {p[0] + piece.offset[0], p[1] + piece.offset[1]};
      // The covered offsets below stop at 2 and the test square adds about 0.1, so an outline
      // beyond 2.1 could cover cells that the list can't express. Such a piece is left out whole.
      const bool reaches_far = std::any_of(f.points.begin(), f.points.end(), [](const Point2& p) {
        return std::abs(p[0]) > 2.1 || std::abs(p[1]) > 2.1;
      });
      if (reaches_far) continue;
      for (std::int64_t dy = -2; dy <= 2; ++dy)
        for (std::int64_t dx = -2; dx <= 2; ++dx)
          if ((dx != 0 || dy != 0) && overlaps_square(f.points, double(dx), double(dy)))
            piece.covered.push_back({dx, dy});
      for (std::uint8_t v = 0; v < 4; ++v) {
        // In the level's own variant the piece loses just the dominant material and keeps the
        // rest; in the other variants all the island materials counted in this level give way to
        // that variant's ground.
        const bool own = has_variant && v == variant;
        bool tinted = false;
        piece.variants[v] = with_ground(*c, own ? own_material : every_material, ground_material(v), tinted);
        piece.tinted[v] = tinted;
      }
      const double top = f.top + pz;
      // The points are moved away here, so the far test and the covered offsets must come before.
      // A top at −0.25 lies between the two limits: no outline, yet not deep.
      if (top > -0.15) piece.outline = std::move(f.points);
      piece.deep = top < -0.3;
      piece.z = pz;
      piece.rock = starts_with_any(mesh, {"ISLE_", "TER_MTN_Cave_Debris"});
      groups[g->cell].push_back(std::move(piece));
    }

    // The set's order puts the tops by x, then y. A group whose ground cell isn't an island cell
    // is never asked for and drops out with its pieces.
    for (const IslandCell& cell : island_cells) {
      IslandTop top;
      if (auto group = groups.find(cell); group != groups.end()) top.pieces = std::move(group->second);
      for (std::int64_t dx = -2; dx <= 2; ++dx)
        for (std::int64_t dy = -2; dy <= 2; ++dy)
          if ((dx != 0 || dy != 0) && ground.contains(plus(cell, dx, dy))) top.around.insert({dx, dy});
      top.level = index;
      top.cell = cell;
      // The sides go round the cell as +x, +y, −x, −y for bits 1, 2, 4 and 8, so a quarter turn
      // moves a bit one place. Ground at +x and +y gives 3.
      const std::array<IslandCell, 4> sides = {plus(cell, 1, 0), plus(cell, 0, 1), plus(cell, -1, 0), plus(cell, 0, -1)};
      for (unsigned i = 0; i < 4; ++i)
        if (ground.contains(sides[i])) top.sides |= std::uint8_t(1u << i);
      catalogue.tops.push_back(std::move(top));
    }
  }
  index_island_tops(catalogue);
  return catalogue;
}

}  // namespace tessaloom::game
