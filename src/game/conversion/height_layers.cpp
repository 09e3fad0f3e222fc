#include "game/conversion/height_layers.h"

#include <algorithm>

#include "game/conversion/level_grids.h"
#include "game/conversion/wall_pieces.h"

namespace tessaloom::game {

HeightLayers height_layers(const LevelCells& cells) {
  HeightLayers layers;
  for (const BuildTop& top : cells.exposed_tops) {
    HeightLayer& layer = layers[top.z];
    layer.cells.push_back({top.x, top.y, false});
    layer.top_looks.insert_or_assign({top.x, top.y}, TopLook{top.category, top.variant});
  }
  for (const BuildWallRun& run : cells.wall_runs) {
    for (std::int64_t z = run.bottom; z < run.top; ++z) {
      if (!run_height_is_pieced(run, z)) continue;
      HeightLayer& layer = layers[z];
      layer.cells.push_back({run.x, run.y, true});
      layer.wall_looks.insert_or_assign({run.x, run.y}, run.variant);
      if (z == run.top - 1 && !run.covered) layer.open_tops.insert({run.x, run.y});
    }
  }
  for (auto& [z, layer] : layers) {
    std::sort(layer.cells.begin(), layer.cells.end(), [](const LayerCell& a, const LayerCell& b) {
      return a.y != b.y ? a.y > b.y : a.x < b.x;
    });
  }
  return layers;
}

Result<bool> temple_top_filter(const LayerCell& cell, const HeightLayer& layer) {
  if (!cell.wall) return false;
  const auto look = layer.wall_looks.find({cell.x, cell.y});
  if (look == layer.wall_looks.end()) return error("a wall cell of a height layer has no look");
  return look->second == kTempleWall && layer.open_tops.contains({cell.x, cell.y});
}

}  // namespace tessaloom::game
