// A level's visible surfaces grouped by height: each layer holds the floor
// and beach tops whose surface is at its height and the pieced wall blocks
// whose bottom is there. Floors and walls are dressed layer by layer, each
// cell seeing only its own layer's neighbours.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "common/result.h"
#include "game/conversion/grid_walls.h"
#include "game/conversion/level_cells.h"

namespace tessaloom::game {

struct LayerCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool wall = false;
  friend bool operator==(const LayerCell&, const LayerCell&) = default;
};

struct TopLook {
  levels::BlockCategory category = levels::BlockCategory::Floor;
  std::uint8_t variant = 0;
  friend bool operator==(const TopLook&, const TopLook&) = default;
};

struct HeightLayer {
  std::vector<LayerCell> cells;  // north to south, then west to east
  std::map<PlanCell, TopLook> top_looks;
  std::map<PlanCell, std::uint8_t> wall_looks;  // pieced wall blocks from this height up
  std::set<PlanCell> open_tops;                 // uncovered pieced top blocks of their runs
};

using HeightLayers = std::map<std::int64_t, HeightLayer>;

HeightLayers height_layers(const LevelCells& cells);

// Whether a layer cell is a temple block open to the sky, which grows
// plants. A wall cell the layer has no look for is an internal error.
Result<bool> temple_top_filter(const LayerCell& cell, const HeightLayer& layer);

}  // namespace tessaloom::game
