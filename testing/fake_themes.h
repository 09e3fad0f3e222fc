// Theme builders for tests: every call is recorded as a line of text with
// what the build passed and what its questions answered, and each answers
// with one scripted piece at the cell, scripted textures and, if set, the
// island collector's failure.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/conversion/theme_builders.h"
#include "game/entities/game_entity.h"

namespace tessaloom::testing {

class FakeThemes : public game::ThemeBuilders {
 public:
  FakeThemes();

  void decorate_garden(std::int64_t x, std::int64_t y, std::uint8_t open_sides, std::uint8_t open_corners,
                       std::uint8_t walled_sides, std::uint8_t walled_corners, const game::LayerCellSet& wall_cells,
                       const game::CellTest& decoration_allowed, std::vector<game::Placement>& out) const override;
  game::BeachOutcome build_beach(std::uint8_t variant, std::int64_t x, std::int64_t y, const game::CellTest& is_land,
                                 bool allow_deep, game::ChosenTops& chosen,
                                 std::vector<game::Placement>& out) const override;
  std::vector<std::string> island_ground_textures(std::uint8_t variant,
                                                  const std::set<std::size_t>& used_levels) const override;
  void build_planter_walls(std::int64_t x, std::int64_t y, const game::LayerCellSet& planter_cells,
                           std::vector<game::Placement>& out) const override;
  void build_quarry(std::int64_t x, std::int64_t y, const game::LayerCellSet& quarry_cells,
                    std::vector<game::Placement>& out) const override;
  const std::vector<std::string>& garden_textures() const override { return garden_texture_list; }
  const std::vector<std::string>& planter_textures() const override { return planter_texture_list; }
  const std::vector<std::string>& quarry_textures() const override { return quarry_texture_list; }
  std::optional<std::string> island_error() const override { return island_failure; }

  // The pieces each builder places, one per call at the cell, raised by
  // `piece_height`.
  game::GameEntity garden_piece, beach_piece, planter_piece, quarry_piece;
  double piece_height = 0.25;
  // A beach cell's island top comes from template level x + y mod 5.
  std::vector<std::string> garden_texture_list{"garden-a", "garden-b"};
  std::vector<std::string> planter_texture_list{"planter-a"};
  std::vector<std::string> quarry_texture_list{"quarry-a"};
  std::optional<std::string> island_failure;

  // One line per call, in call order; off for large levels, where listing
  // each layer's cells per call would cost more than the build.
  bool recording = true;
  mutable std::vector<std::string> calls;
};

}  // namespace tessaloom::testing
