// How far the game's island meshes reach: the built-in table islands.json of
// each mesh's box in its own frame, and a placed piece's outline seen from
// above, with the test of whether a point lies in it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/entities/game_entity.h"
#include "game/theme/detail_footprints.h"

namespace tessaloom::game {

struct MeshBounds {
  std::array<double, 3> min{};
  std::array<double, 3> max{};
  bool operator==(const MeshBounds&) const = default;
};

using IslandBoundsTable = std::map<std::string, MeshBounds, std::less<>>;

// Comment lines ("//") before the object, then one object of
// "NAME": [[min x, min y, min z], [max x, max y, max z]].
Result<IslandBoundsTable> parse_island_bounds(std::string_view text);

// The built-in table, parsed once on first use.
const IslandBoundsTable& island_bounds();

// Exact, case-sensitive; none for a mesh the table lacks.
std::optional<MeshBounds> island_mesh_bounds(std::string_view mesh, const IslandBoundsTable& table = island_bounds());

// An island piece's outline on the ground and its height.
struct IslandOutline {
  std::vector<Point2> points;  // counter-clockwise hull from the smallest point
  double top = 0.0;            // highest z of the placed box above the origin
};

// The box's corners through the entity's scale and orientation, as a convex
// hull; a mesh missing from the table gives the origin alone with top 0.
// Corners with a NaN coordinate are left out before sorting.
IslandOutline island_footprint(const GameEntity& entity, const IslandBoundsTable& table = island_bounds());

// Inside or on an edge of a footprint of three or more points; fewer points
// contain nothing.
bool inside_footprint(const std::vector<Point2>& points, const Point2& p);

}  // namespace tessaloom::game
