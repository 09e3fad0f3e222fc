/*
 * Turns a mesh name into a grid of points over that mesh's footprint. The name is looked up in a
 * fixed table of rectangles, each axis is divided into equal steps by the same helper, and the two
 * lists of values are crossed with x outermost. An unknown name gives no grid at all rather than
 * an empty one.
 */
#include "game/theme/detail_footprints.h"

#include <algorithm>
#include <cmath>

namespace tessaloom::game {

namespace {

// The lower and upper corners of a rectangle around the mesh's origin, which need not be its
// centre or even lie inside it.
struct Footprint {
  std::string_view mesh;
  double min_x, min_y, max_x, max_y;  // in the mesh's own units
};

// The array size must equal the number of rows: with a row too few, the last entry would have an
// empty mesh name, and a lookup of "" would find it.
constexpr std::array<Footprint, 27> kFootprints = {{
    {"ISLE_StoneInsert_Pebble_A", -0.578, -0.56, 0.554, 0.619},
    {"ISLE_StoneInsert_Pebble_B", -0.19, -0.199, 0.316, 0.107},
    {"ISLE_StoneInsert_Pebble_D", -0.236, -0.124, 0.168, 0.207},
    {"ISLE_StoneInsert_Pebble_G", -0.614, -0.53, 0.604, 0.544},
    {"TER_DET_Grounder_Leaves_A", 0.061, -0.498, 0.499, 0.514},
    {"TER_DET_Grounder_Leaves_B", 0.036, -0.497, 0.503, 0.523},
    {"TER_DET_Grounder_Leaves_C", -0.346, -0.508, 0.503, 0.409},
    {"TER_DET_Grounder_Leaves_D", -0.429, -0.507, 0.508, 0.449},
    {"TER_DET_LeafPile_A", -0.105, -0.708, 0.931, 0.145},
    {"TER_DET_LeafPile_B", -0.093, -1.018, 0.94, 0.091},
    {"TER_DET_LeafPile_D", -0.081, -0.863, 0.886, 0.083},
    {"TER_DET_LeafPile_E", -0.163, -1.17, 1.132, 0.127},
    {"TER_DET_LeafPile_F", -0.13, -0.526, 0.483, 0.121},
    {"TER_DET_LeafPile_G", -0.078, -0.402, 1.094, 0.09},
    {"TER_DET_LeafPile_H", -0.136, -0.231, 1.271, 0.071},
    {"TER_DET_LeafPile_I", -0.177, -0.449, 1.096, 0.133},
    {"TER_DET_LeafPile_J", -0.093, -0.191, 1.452, 0.156},
    {"TER_DET_LeafPile_K", -0.159, -0.347, 1.086, 0.195},
    {"TER_DET_LeafPile_L", -0.151, -0.325, 1.128, 0.194},
    {"TER_DET_LeafPile_N", -0.427, -0.786, 0.622, 0.094},
    {"TER_DET_LeafPile_O", -0.615, -0.562, 0.679, 0.175},
    {"TER_DET_LeafPile_P", -0.333, -0.24, 0.747, 0.295},
    {"TER_DET_LeafScatter_A", -0.624, -0.838, 0.98, 0.939},
    {"TER_DET_LeafTrail_B", -0.542, -0.638, 0.614, 0.536},
    {"TER_Grass_Bloop_E", -0.592, -0.534, 0.276, 0.716},
    {"TER_Grass_Bloop_F", -0.722, -0.647, 0.4, 0.575},
    {"TER_Grass_Flowers_D", -0.743, -0.587, 0.686, 0.639},
}};

// The ends and n equal steps between them, both ends included.
std::vector<double> steps(double low, double high) {
  // For Pebble_B, x runs from -0.17 to 0.296: 0.466 / 0.2 rounds up to 3 steps, so 4 values. Its y
  // span of 0.266 gives 2 steps and 3 values, 12 points in all. The minimum of 1 keeps the
  // division by n below from dividing by zero on a very narrow span.
  const double x0 = low + 0.02;
  const double x1 = high - 0.02;
  const int n = std::max(1, static_cast<int>(std::ceil((x1 - x0) / 0.2)));
  std::vector<double> values;
  for (int i = 0; i <= n; ++i) values.push_back(x0 + (x1 - x0) * i / n);
  return values;
}

}  // namespace

std::optional<std::vector<Point2>> theme_details(std::string_view mesh) {
  const auto it = std::find_if(kFootprints.begin(), kFootprints.end(),
                               [&](const Footprint& f) { return f.mesh == mesh; });
  if (it == kFootprints.end()) return std::nullopt;
  const auto xs = steps(it->min_x, it->max_x);
  const auto ys = steps(it->min_y, it->max_y);
  std::vector<Point2> points;
  points.reserve(xs.size() * ys.size());
  for (const double x : xs)
    for (const double y : ys) points.push_back({x, y});
  return points;
}

}  // namespace tessaloom::game
