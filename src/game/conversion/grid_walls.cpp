#include "game/conversion/grid_walls.h"

#include <algorithm>
#include <vector>

namespace tessaloom::game {

Result<std::size_t> write_grid_walls(EntityBuilder& builder, std::string_view type_name,
                                     const std::set<GridCell>& cells) {
  GridCell low;
  GridCell high;
  if (!cells.empty()) {
    low = high = *cells.begin();
    for (const GridCell& c : cells) {
      low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
      high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    }
  }
  const std::int64_t ex = high.x - low.x + 1;
  const std::int64_t ey = high.y - low.y + 1;
  const std::int64_t ez = high.z - low.z + 1;
  const std::int64_t bit_count = ex * ey * ez;
  std::vector<std::uint64_t> words(static_cast<std::size_t>((bit_count + 63) / 64), 0);
  for (const GridCell& c : cells) {
    const std::int64_t i = (c.x - low.x) + ex * ((c.y - low.y) + ey * (c.z - low.z));
    words[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
  }

  auto index = new_entity(builder, type_name, static_cast<double>(low.x), static_cast<double>(low.y),
                          static_cast<double>(low.z), false);
  if (!index) return index;
  GameEntity& entity = builder.entities[*index];
  std::erase_if(entity.properties, [](const auto& entry) { return entry.first.starts_with("wall_data."); });
  entity.properties.insert_or_assign("wall_data.dimensions.x", int_value(ex));
  entity.properties.insert_or_assign("wall_data.dimensions.y", int_value(ey));
  entity.properties.insert_or_assign("wall_data.dimensions.z", int_value(ez));
  PropertyList slots;
  slots.reserve(words.size());
  for (const std::uint64_t word : words) slots.push_back(int_value(static_cast<std::int64_t>(word)));
  entity.properties.insert_or_assign("wall_data.bits.slots", list_value(std::move(slots)));
  entity.properties.insert_or_assign("wall_data.bits.count", int_value(bit_count));
  return index;
}

std::set<PlanCell> cells_of_wall_look(const std::map<PlanCell, std::uint8_t>& looks, std::uint8_t code) {
  std::set<PlanCell> cells;
  for (const auto& [cell, look] : looks)
    if ((look <= 7 ? 10 : look) == code) cells.insert(cell);
  return cells;
}

}  // namespace tessaloom::game
