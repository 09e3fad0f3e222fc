/*
 * Turns the wall cells of every height layer into entities, then makes a second pass for the
 * plants on temple tops. Planter and quarry cells go through the theme builders and place_pieces,
 * other looks through piece items and write_entity_look. Both passes share the builder, the
 * records and the texture list. The first error ends the work, and entities added before it stay
 * in the builder.
 */
#include "game/conversion/level_walls.h"

#include <algorithm>

#include "game/conversion/entity_look.h"
#include "game/conversion/place_pieces.h"
#include "game/conversion/wall_pieces.h"
#include "game/theme/detail_lists.h"

namespace tessaloom::game {

namespace {

Status no_themes() { return error("the level needs theme pieces and the build has no theme builders"); }

// Every look other than the planter one is built as a quarry, so the caller must pass only those
// two. The flag in the records is set once a builder has been called, even if it appended no
// placement.
Status write_theme_wall(EntityBuilder& builder, const ThemeBuilders* themes, std::uint8_t look,
                        const LayerCell& cell, const LayerCellSet& planters, const LayerCellSet& quarries,
                        std::int64_t z, ThemeRecords& records) {
  if (themes == nullptr) return no_themes();
  std::vector<Placement> placements;
  if (look == levels::kPlanterWall) {
    themes->build_planter_walls(cell.x, cell.y, planters, placements);
    records.planters_built = true;
  } else {
    themes->build_quarry(cell.x, cell.y, quarries, placements);
    records.quarries_built = true;
  }
  return place_pieces(builder, placements, static_cast<double>(z));
}

Status write_temple_plants(EntityBuilder& builder, const HeightLayers& layers, ThemeRecords& records,
                           std::vector<std::string>& textures) {
  for (const auto& [z, layer] : layers) {
    std::vector<TerrainCell> tops;
    for (const LayerCell& cell : layer.cells) {
      // The filter has three outcomes: an error stops the build, false leaves the cell bare, and
      // true adds it to the tops that theme_terrain receives together for the layer.
      auto kept = temple_top_filter(cell, layer);
      if (!kept) return kept.error();
      if (*kept) tops.push_back({cell.x, cell.y, true});
    }
    if (tops.empty()) continue;
    for (const TerrainPlacement& placement : theme_terrain(temple_top_details(), tops)) {
      Status made = write_entity_look(builder, records.distinct_pieces, textures, *placement.piece,
                                      placement.position[0], placement.position[1], placement.orientation,
                                      placement.scale, static_cast<double>(z));
      if (!made) return made;
    }
  }
  return {};
}

}  // namespace

Status write_walls(EntityBuilder& builder, const HeightLayers& layers, const ThemeBuilders* themes,
                   ThemeRecords& records, std::vector<std::string>& textures) {
  for (const auto& [z, layer] : layers) {
    const std::set<PlanCell> planter_set = cells_of_wall_look(layer.wall_looks, levels::kPlanterWall);
    const std::set<PlanCell> quarry_set = cells_of_wall_look(layer.wall_looks, kQuarryWall);
    // LayerCellSet keeps only a pointer to its set, so both sets are named locals that live as
    // long as the loop over the cells.
    const LayerCellSet planters(planter_set);
    const LayerCellSet quarries(quarry_set);
    for (const LayerCell& cell : layer.cells) {
      if (!cell.wall) continue;
      const auto found = layer.wall_looks.find({cell.x, cell.y});
      if (found == layer.wall_looks.end()) return error("a wall cell of a height layer has no look");
      const std::uint8_t look = found->second;
      if (look == levels::kPlanterWall || look == kQuarryWall) {
        Status made = write_theme_wall(builder, themes, look, cell, planters, quarries, z, records);
        if (!made) return made;
        // Theme walls skip the buried-block filter below, which works on piece items only.
        continue;
      }
      std::vector<PieceItem> items = wall_piece_items(layer.wall_looks, cell.x, cell.y, look);
      // Filtered before anything is added: a buried block shows only what
      // holds the blocks above it up.
      if (!layer.open_tops.contains({cell.x, cell.y})) {
        std::erase_if(items, [](const PieceItem& item) { return !keep_buried_wall_piece(*item.piece); });
      }
      for (const PieceItem& item : items) {
        Status made = write_entity_look(builder, records.distinct_pieces, textures, *item.piece, item.x, item.y,
                                        item.orientation, 1.0, static_cast<double>(z));
        if (!made) return made;
      }
    }
  }
  // Plants are written after the walls of all layers, so an error in any wall means no plant is
  // written.
  return write_temple_plants(builder, layers, records, textures);
}

}  // namespace tessaloom::game
