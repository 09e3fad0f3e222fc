// Reads the game's greenhouse level (buff_explorer) into the planter
// catalogue; the mesh list isn't used.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"
#include "game/entities/game_entity.h"
#include "game/planter/planter_catalogue.h"

namespace tessaloom::game {

// The planter cell a piece whose footprint centre is (cx, cy) belongs to.
std::optional<std::pair<std::int64_t, std::int64_t>> nearest_planter_cell(const PlanterCellSet& planter_cells,
                                                                        double cx, double cy);

// The side a piece stands on, from its centre relative to its cell.
std::uint8_t piece_side(double dx, double dy);

Result<PlanterCatalogue> planter_pieces(const std::vector<GameEntity>& entities,
                                        const std::vector<std::string>& textures,
                                        const std::vector<std::string>& meshes);

}  // namespace tessaloom::game
