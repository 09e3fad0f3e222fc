/*
 * Parses mesh boxes from strict JSON into a table, and turns a placed piece's box into a convex
 * outline on the ground. The built-in table goes through the same parser as any other text.
 * inside_footprint relies on the counter-clockwise order in which island_footprint leaves its
 * points.
 */
#include "game/beach/island_bounds.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/embedded_tables.h"
#include "common/json.h"
#include "common/lazy_table.h"
#include "game/theme/piece_readers.h"

namespace tessaloom::game {
namespace {

Result<std::array<double, 3>> corner(const Json& value, std::string_view name) {
  if (!value.is_array() || value.size() != 3) return error(fmt::format("{} needs three numbers a corner", name));
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return error(fmt::format("{} needs three numbers a corner", name));
    out[i] = value[i].get<double>();
  }
  return out;
}

constinit LazyTable<IslandBoundsTable> islands_table{"islands.json", &embedded::islands_json, parse_island_bounds};

// Positive when b lies to the left of the line from o to a, zero on it, negative to the right.
double cross(const Point2& o, const Point2& a, const Point2& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

}  // namespace

Result<IslandBoundsTable> parse_island_bounds(std::string_view text) {
  auto parsed = parse_json_strict(text);
  if (!parsed) return parsed.error();
  if (!parsed->is_object()) return error("the island bounds aren't an object");
  IslandBoundsTable table;
  // The first bad row fails the whole parse, so a caller never gets part of a table.
  for (const auto& [name, value] : parsed->items()) {
    if (!value.is_array() || value.size() != 2) return error(fmt::format("{} needs a min and a max", name));
    auto lo = corner(value[0], name);
    if (!lo) return lo.error();
    auto hi = corner(value[1], name);
    if (!hi) return hi.error();
    table.emplace(name, MeshBounds{*lo, *hi});
  }
  return table;
}

const IslandBoundsTable& island_bounds() { return islands_table.get(); }

std::optional<MeshBounds> island_mesh_bounds(std::string_view mesh, const IslandBoundsTable& table) {
  const auto found = table.find(mesh);
  if (found == table.end()) return std::nullopt;
  return found->second;
}

IslandOutline island_footprint(const GameEntity& entity, const IslandBoundsTable& table) {
  const auto bounds = island_mesh_bounds(entity_mesh(entity), table);
  if (!bounds) return {{{0.0, 0.0}}, 0.0};
  IslandOutline out;
  // A box can lie wholly below its origin, as with a top of -0.003, so starting from 0 would give
  // the wrong height.
  out.top = -std::numeric_limits<double>::infinity();
  std::vector<Point2> points;
  // The three bits of i choose the minimum or maximum in x, y and z: 5 takes the maximum x, the
  // minimum y and the maximum z.
  for (unsigned i = 0; i < 8; ++i) {
    const Offset3 c = entity_scale_orientation(entity, {(i & 1) ? bounds->max[0] : bounds->min[0],
                                                        (i & 2) ? bounds->max[1] : bounds->min[1],
                                                        (i & 4) ? bounds->max[2] : bounds->min[2]});
    // A NaN point would break the sort's ordering, which is undefined
    // behaviour, so it never enters the outline.
    if (!std::isnan(c[0]) && !std::isnan(c[1])) points.push_back({c[0], c[1]});
    out.top = std::max(out.top, c[2]);
  }
  // The chains need the points in order, and equal points must be adjacent to be removed. An
  // unturned box's upper and lower corners coincide from above, so eight become four.
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() <= 2) {
    out.points = std::move(points);
    return out;
  }
  // Keeps only left turns, which also drops points in the middle of a straight edge. Run forwards
  // it gives the lower side of the hull, run backwards the upper.
  const auto chain = [](auto first, auto last) {
    std::vector<Point2> c;
    for (; first != last; ++first) {
      while (c.size() >= 2 && cross(c[c.size() - 2], c.back(), *first) <= 0) c.pop_back();
      c.push_back(*first);
    }
    c.pop_back();  // it starts the other chain
    return c;
  };
  std::vector<Point2> hull = chain(points.begin(), points.end());
  const std::vector<Point2> upper = chain(points.rbegin(), points.rend());
  hull.insert(hull.end(), upper.begin(), upper.end());
  out.points = std::move(hull);
  return out;
}

bool inside_footprint(const std::vector<Point2>& points, const Point2& p) {
  if (points.size() < 3) return false;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point2& a = points[k];
    const Point2& b = points[(k + 1) % points.size()];
    // Zero is on the edge and counts as inside. Written as a negated >=, the test also refuses a
    // NaN point.
    if (!(cross(a, b, p) >= 0)) return false;
  }
  return true;
}

}  // namespace tessaloom::game
