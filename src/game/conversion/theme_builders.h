// The theme builders as the level build sees them: one interface over the
// garden, planter, quarry and island catalogues, so the build never names a
// catalogue type. Deployment puts an implementation into the build context;
// a level of only the looks the build dresses itself never calls it.
//
// Each call takes the cell and what the build knows of its layer, and
// appends Placements for place_pieces; the catalogue stays behind the
// interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/conversion/grid_walls.h"
#include "game/conversion/place_pieces.h"

namespace tessaloom::game {

// A set of cells (x, y) of one height layer, borrowed for one call.
class LayerCellSet {
 public:
  explicit LayerCellSet(const std::set<PlanCell>& cells) : cells_(&cells) {}
  bool contains(std::int64_t x, std::int64_t y) const { return cells_->contains({x, y}); }
  const std::set<PlanCell>& cells() const { return *cells_; }

 private:
  const std::set<PlanCell>* cells_;
};

// A question the build answers about a cell (x, y).
using CellTest = std::function<bool(std::int64_t, std::int64_t)>;

// The island top chosen at each cell of one layer, by its index among the
// catalogue's tops; the build keeps one per layer.
using ChosenTops = std::map<PlanCell, std::size_t>;

struct BeachOutcome {
  bool placed_top = false;
  std::size_t level_index = 0;  // of the chosen top; read only when placed
  friend bool operator==(const BeachOutcome&, const BeachOutcome&) = default;
};

class ThemeBuilders {
 public:
  virtual ~ThemeBuilders() = default;

  // A marble floor cell's tile and garden dressing. Masks use the side and
  // corner bits of the floors; `wall_cells` are the layer's pieced wall
  // blocks, and `decoration_allowed` tells whether a cell outside them may
  // take a spilled plant.
  virtual void decorate_garden(std::int64_t x, std::int64_t y, std::uint8_t open_sides, std::uint8_t open_corners,
                               std::uint8_t walled_sides, std::uint8_t walled_corners,
                               const LayerCellSet& wall_cells, const CellTest& decoration_allowed,
                               std::vector<Placement>& out) const = 0;

  // A beach cell of variant `variant`: its core, column and island top.
  // `is_land` asks about the cell under the layer's surface; deep shore
  // pieces only when `allow_deep`.
  virtual BeachOutcome build_beach(std::uint8_t variant, std::int64_t x, std::int64_t y, const CellTest& is_land,
                                   bool allow_deep, ChosenTops& chosen, std::vector<Placement>& out) const = 0;

  // The ground textures of a beach variant and of the template levels whose
  // tops it used.
  virtual std::vector<std::string> island_ground_textures(std::uint8_t variant,
                                                          const std::set<std::size_t>& used_levels) const = 0;

  // The open top block of a planter run, among the layer's planter cells.
  virtual void build_planter_walls(std::int64_t x, std::int64_t y, const LayerCellSet& planter_cells,
                                   std::vector<Placement>& out) const = 0;

  // A quarry wall cell, among the layer's quarry cells.
  virtual void build_quarry(std::int64_t x, std::int64_t y, const LayerCellSet& quarry_cells,
                            std::vector<Placement>& out) const = 0;

  // The texture lists of the garden, planter and quarry catalogues.
  virtual const std::vector<std::string>& garden_textures() const = 0;
  virtual const std::vector<std::string>& planter_textures() const = 0;
  virtual const std::vector<std::string>& quarry_textures() const = 0;

  // The island collector's failure, held until a level with beach cells
  // needs the island pieces; none when the catalogue was collected.
  virtual std::optional<std::string> island_error() const = 0;
};

}  // namespace tessaloom::game
