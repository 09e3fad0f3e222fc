// The theme builders over the catalogues a deployment run collects: the
// level build's seam, answered by the garden, planter, quarry and island
// builders.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "game/beach/island_pieces.h"
#include "game/conversion/theme_builders.h"
#include "game/garden/garden_pieces.h"
#include "game/planter/planter_catalogue.h"
#include "game/quarry/quarry_pieces.h"

namespace tessaloom::game {

struct ThemeCatalogues {
  GardenCatalogue garden;
  // Empty until collected: a planter wall then gets no pieces.
  PlanterCatalogue planter;
  QuarryCatalogue quarry;
  // The island collector's answer: its failure waits for a level with
  // beach cells.
  Result<IslandCatalogue> islands = error("the island pieces weren't collected");
};

class CatalogueThemes final : public ThemeBuilders {
 public:
  explicit CatalogueThemes(ThemeCatalogues catalogues) : catalogues_(std::move(catalogues)) {}

  void decorate_garden(std::int64_t x, std::int64_t y, std::uint8_t open_sides, std::uint8_t open_corners,
                       std::uint8_t walled_sides, std::uint8_t walled_corners, const LayerCellSet& wall_cells,
                       const CellTest& decoration_allowed, std::vector<Placement>& out) const override;
  BeachOutcome build_beach(std::uint8_t variant, std::int64_t x, std::int64_t y, const CellTest& is_land,
                           bool allow_deep, ChosenTops& chosen, std::vector<Placement>& out) const override;
  std::vector<std::string> island_ground_textures(std::uint8_t variant,
                                                  const std::set<std::size_t>& used_levels) const override;
  void build_planter_walls(std::int64_t x, std::int64_t y, const LayerCellSet& planter_cells,
                           std::vector<Placement>& out) const override;
  void build_quarry(std::int64_t x, std::int64_t y, const LayerCellSet& quarry_cells,
                    std::vector<Placement>& out) const override;
  const std::vector<std::string>& garden_textures() const override { return catalogues_.garden.textures; }
  const std::vector<std::string>& planter_textures() const override { return catalogues_.planter.textures; }
  const std::vector<std::string>& quarry_textures() const override { return catalogues_.quarry.textures; }
  std::optional<std::string> island_error() const override;

  const ThemeCatalogues& catalogues() const { return catalogues_; }

 private:
  ThemeCatalogues catalogues_;
};

}  // namespace tessaloom::game
