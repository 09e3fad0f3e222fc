/*
 * Answers the level build's theme calls by passing each to the free function of the same name,
 * with the catalogue that function reads put in front of the caller's arguments. Placements go
 * into the caller's out vector, and no call changes the catalogues. The island catalogue can hold
 * a failure instead of pieces, so every path that reads it checks for success first, and
 * island_error gives the failure's text.
 */
#include "game/theme/catalogue_themes.h"

#include "game/beach/build_beach.h"
#include "game/garden/decorate_garden.h"
#include "game/planter/build_planter_walls.h"
#include "game/quarry/build_quarry.h"

namespace tessaloom::game {

void CatalogueThemes::decorate_garden(std::int64_t x, std::int64_t y, std::uint8_t open_sides,
                                      std::uint8_t open_corners, std::uint8_t walled_sides,
                                      std::uint8_t walled_corners, const LayerCellSet& wall_cells,
                                      const CellTest& decoration_allowed, std::vector<Placement>& out) const {
  // The game:: qualifier is needed: inside the class the bare name finds this member, which hides
  // the namespace function.
  game::decorate_garden(catalogues_.garden, x, y, open_sides, open_corners, walled_sides, walled_corners, wall_cells,
                        decoration_allowed, out);
}

BeachOutcome CatalogueThemes::build_beach(std::uint8_t variant, std::int64_t x, std::int64_t y,
                                          const CellTest& is_land, bool allow_deep, ChosenTops& chosen,
                                          std::vector<Placement>& out) const {
  // The build asks island_error first and never builds a beach without
  // the catalogue; answering nothing keeps a wrong caller harmless.
  if (!catalogues_.islands) return {false, 0};
  return game::build_beach(*catalogues_.islands, variant, x, y, is_land, allow_deep, chosen, out);
}

std::vector<std::string> CatalogueThemes::island_ground_textures(std::uint8_t variant,
                                                                 const std::set<std::size_t>& used_levels) const {
  // Dereferencing a failed result is not allowed, so a failed collection gives an empty list.
  if (!catalogues_.islands) return {};
  return game::island_ground_textures(*catalogues_.islands, variant, used_levels);
}

void CatalogueThemes::build_planter_walls(std::int64_t x, std::int64_t y, const LayerCellSet& planter_cells,
                                          std::vector<Placement>& out) const {
  game::build_planter_walls(catalogues_.planter, x, y, planter_cells, out);
}

void CatalogueThemes::build_quarry(std::int64_t x, std::int64_t y, const LayerCellSet& quarry_cells,
                                   std::vector<Placement>& out) const {
  game::build_quarry(catalogues_.quarry, x, y, quarry_cells, out);
}

std::optional<std::string> CatalogueThemes::island_error() const {
  if (catalogues_.islands) return std::nullopt;
  // Reached only when the result holds a failure, the one state in which error() has a text to
  // give.
  return catalogues_.islands.error().text;
}

}  // namespace tessaloom::game
