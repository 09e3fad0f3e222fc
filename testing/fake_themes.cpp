/*
 * Turns theme builder calls into text a test can compare and placements it can predict. While
 * `recording` is on, a builder first writes its arguments to `calls`, which is mutable because the
 * builders are const. The garden, beach, planter and quarry builders then append one placement to
 * the caller's `out`. Those placements point into this object, so it has to outlive them.
 */
#include "testing/fake_themes.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "testing/entity_literal.h"

namespace tessaloom::testing {

namespace {

// The four side neighbours' answers, east, north, west, south, as 1 or 0.
std::string answers(const game::CellTest& test, std::int64_t x, std::int64_t y) {
  // The order is east, north, west, south, so a test that holds only for x + 1 and x - 1 gives
  // "1010".
  return fmt::format("{}{}{}{}", int(test(x + 1, y)), int(test(x, y + 1)), int(test(x - 1, y)), int(test(x, y - 1)));
}

// Cells come in the set's own order: (1,2) and (3,4) give "(1,2) (3,4)", and an empty set gives an
// empty text, seen as "[]" in the log.
std::string cell_list(const game::LayerCellSet& cells) {
  std::string out;
  for (const auto& [x, y] : cells.cells()) out += fmt::format("{}({},{})", out.empty() ? "" : " ", x, y);
  return out;
}

// Keeps the address of `piece`, not a copy, so callers pass a member and not a temporary.
void place(const game::GameEntity& piece, double height, std::int64_t x, std::int64_t y,
           std::vector<game::Placement>& out) {
  game::Placement placement;
  placement.template_entity = &piece;
  placement.position = {static_cast<double>(x), static_cast<double>(y), height};
  out.push_back(placement);
}

}  // namespace

FakeThemes::FakeThemes()
    : garden_piece(entity("Inanimate").set("mesh", "FAKE_Garden").build()),
      beach_piece(entity("Inanimate").set("mesh", "FAKE_Beach").build()),
      planter_piece(entity("Inanimate").set("mesh", "FAKE_Planter").build()),
      quarry_piece(entity("Inanimate").set("mesh", "FAKE_Quarry").build()) {}

void FakeThemes::decorate_garden(std::int64_t x, std::int64_t y, std::uint8_t open_sides, std::uint8_t open_corners,
                                 std::uint8_t walled_sides, std::uint8_t walled_corners,
                                 const game::LayerCellSet& wall_cells, const game::CellTest& decoration_allowed,
                                 std::vector<game::Placement>& out) const {
  if (recording) {
    // The masks print as at least four binary digits, so 5 reads 0101.
    calls.push_back(fmt::format("garden ({},{}) open {:04b}/{:04b} walled {:04b}/{:04b} walls [{}] allowed {}", x, y,
                                open_sides, open_corners, walled_sides, walled_corners, cell_list(wall_cells),
                                answers(decoration_allowed, x, y)));
  }
  place(garden_piece, piece_height, x, y, out);
}

game::BeachOutcome FakeThemes::build_beach(std::uint8_t variant, std::int64_t x, std::int64_t y,
                                           const game::CellTest& is_land, bool allow_deep, game::ChosenTops& chosen,
                                           std::vector<game::Placement>& out) const {
  if (recording) {
    // Written before this cell is added to `chosen`, so the number counts the tops that were there
    // when the call came; an empty map logs 0.
    calls.push_back(fmt::format("beach {} ({},{}) land {} deep {} chosen {}", variant, x, y, answers(is_land, x, y),
                                allow_deep, chosen.size()));
  }
  // In C++ the remainder keeps the sign of x + y, so 5 is added before the second one: -7 gives
  // -2, then 3. A negative value would become a huge level in the cast.
  const std::size_t level = static_cast<std::size_t>(((x + y) % 5 + 5) % 5);
  chosen[{x, y}] = level;
  place(beach_piece, piece_height, x, y, out);
  return {true, level};
}

std::vector<std::string> FakeThemes::island_ground_textures(std::uint8_t variant,
                                                            const std::set<std::size_t>& used_levels) const {
  // The set gives its levels ascending and without duplicates: variant 2 with levels 0 and 3 gives
  // "ground-2", "island-level-0", "island-level-3".
  std::vector<std::string> textures = {fmt::format("ground-{}", variant)};
  for (const std::size_t level : used_levels) textures.push_back(fmt::format("island-level-{}", level));
  if (recording) calls.push_back(fmt::format("ground {} [{}]", variant, fmt::join(used_levels, " ")));
  return textures;
}

void FakeThemes::build_planter_walls(std::int64_t x, std::int64_t y, const game::LayerCellSet& planter_cells,
                                     std::vector<game::Placement>& out) const {
  if (recording) calls.push_back(fmt::format("planter ({},{}) cells [{}]", x, y, cell_list(planter_cells)));
  place(planter_piece, piece_height, x, y, out);
}

void FakeThemes::build_quarry(std::int64_t x, std::int64_t y, const game::LayerCellSet& quarry_cells,
                              std::vector<game::Placement>& out) const {
  if (recording) calls.push_back(fmt::format("quarry ({},{}) cells [{}]", x, y, cell_list(quarry_cells)));
  place(quarry_piece, piece_height, x, y, out);
}

}  // namespace tessaloom::testing
