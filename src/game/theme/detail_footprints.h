// Where the small detail meshes lie: for each of the known leaf piles,
// pebbles and plants, a grid of points over its footprint rectangle, which
// decides whether a piece stays on the cells it is meant for.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaloom::game {

using Point2 = std::array<double, 2>;

// Points 0.02 inside the mesh's footprint, at most 0.2 apart, x in the outer
// loop; none for a mesh without a footprint.
std::optional<std::vector<Point2>> theme_details(std::string_view mesh);

}  // namespace tessaloom::game
