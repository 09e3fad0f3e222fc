/*
 * Places one quarry cell: a block stretched toward its quarry neighbours, then the decorations of
 * a template cell, turned in quarter steps to suit. Neighbours and walled sides are 4-bit masks
 * with +x, +y, −x and −y from bit 0 up. index_quarry_cells stores the choice of templates for all
 * 16 masks, and build_quarry reads that table if the catalogue is indexed or works out the one
 * entry it needs.
 */
#include "game/quarry/build_quarry.h"

#include <bit>
#include <optional>

#include "game/objects/position_random.h"
#include "game/theme/turns.h"

namespace tessaloom::game {
namespace {

// The cell is a pointer into the catalogue, index its position there, and r the quarter turns that
// bring its sides onto the level's.
struct Candidate {
  const QuarryCell* cell = nullptr;
  std::uint8_t r = 0;
  std::size_t index = 0;
};

// Whether a decoration stays within 0.4 past every side that the template
// walls and the level leaves open; a NaN overhang never fits.
bool fits(const QuarryDecoration& d, unsigned open) {
  // In the order of the mask bits, so that bit i belongs to overhangs[i].
  const double overhangs[4] = {d.overhang_px, d.overhang_py, d.overhang_nx, d.overhang_ny};
  for (unsigned i = 0; i < 4; ++i)
    if ((open >> i & 1u) && !(overhangs[i] <= 0.4)) return false;
  return true;
}

// The result is in the template's own frame, so the level's mask is turned back by r. With walled
// sides 3, r = 1 and m = 2, the mask turns back to 1 and side 2 is left open.
unsigned open_sides(const Candidate& c, unsigned m) { return c.cell->walled_sides & ~rotr4(m, c.r) & 15u; }

// Returns the first tier with a match: the same sides unturned, the same sides turned, the fewest
// sides too many, then the most sides without one too many. All can fail: a template with sides 5
// neither covers m = 3 nor fits inside it at any turn.
std::vector<Candidate> candidates(const QuarryCatalogue& catalogue, unsigned m) {
  std::vector<Candidate> tier;
  // Works only on references to elements of catalogue.cells; a copied cell would give a
  // meaningless index.
  const auto at = [&](const QuarryCell& cell) { return static_cast<std::size_t>(&cell - catalogue.cells.data()); };
  for (const QuarryCell& cell : catalogue.cells)
    if (cell.walled_sides == m) tier.push_back({&cell, 0, at(cell)});
  if (!tier.empty()) return tier;
  // A symmetric template enters once for each turn that matches: sides 5 match m = 10 at r = 1 and
  // r = 3.
  for (const QuarryCell& cell : catalogue.cells)
    for (std::uint8_t r = 0; r < 4; ++r)
      if (rotl4(cell.walled_sides, r) == m) tier.push_back({&cell, r, at(cell)});
  if (!tier.empty()) return tier;
  int fewest = 5;
  for (const QuarryCell& cell : catalogue.cells)
    for (std::uint8_t r = 0; r < 4; ++r) {
      const unsigned turned = rotl4(cell.walled_sides, r);
      if ((m & ~turned) == 0) fewest = std::min(fewest, std::popcount(turned & ~m & 15u));
    }
  for (const QuarryCell& cell : catalogue.cells)
    for (std::uint8_t r = 0; r < 4; ++r) {
      const unsigned turned = rotl4(cell.walled_sides, r);
      if ((m & ~turned) == 0 && std::popcount(turned & ~m & 15u) == fewest) tier.push_back({&cell, r, at(cell)});
    }
  if (!tier.empty()) return tier;
  // Starts below zero so that a template without walled sides, which fits inside any mask, still
  // counts.
  int most = -1;
  for (const QuarryCell& cell : catalogue.cells)
    for (std::uint8_t r = 0; r < 4; ++r) {
      const unsigned turned = rotl4(cell.walled_sides, r);
      if ((turned & ~m) == 0) most = std::max(most, std::popcount(turned));
    }
  for (const QuarryCell& cell : catalogue.cells)
    for (std::uint8_t r = 0; r < 4; ++r) {
      const unsigned turned = rotl4(cell.walled_sides, r);
      if ((turned & ~m) == 0 && std::popcount(turned) == most) tier.push_back({&cell, r, at(cell)});
    }
  return tier;
}

bool has_fitting_block(const Candidate& c, unsigned m) {
  const unsigned open = open_sides(c, m);
  for (const QuarryDecoration& d : c.cell->decorations) {
    const PropertyValue* mesh = entity_property(d.entity, "mesh");
    const auto* text = mesh ? std::get_if<std::string>(&mesh->value) : nullptr;
    if (text && text->starts_with("TER_MTN_Quarry_Block") && fits(d, open)) return true;
  }
  return false;
}

}  // namespace

std::vector<QuarryCandidate> quarry_candidates(const QuarryCatalogue& catalogue, unsigned m) {
  m &= 15u;
  std::vector<Candidate> found = candidates(catalogue, m);
  bool any_block = false;
  for (const Candidate& c : found) any_block = any_block || has_fitting_block(c, m);
  // Filters only if something remains, so a lack of fitting blocks never empties the list.
  if (any_block) std::erase_if(found, [&](const Candidate& c) { return !has_fitting_block(c, m); });
  std::vector<QuarryCandidate> out;
  out.reserve(found.size());
  for (const Candidate& c : found) out.push_back({c.index, c.r});
  return out;
}

// The table holds cell indices, so it has to be built again after any change to the cells.
void index_quarry_cells(QuarryCatalogue& catalogue) {
  for (unsigned m = 0; m < 16; ++m) catalogue.by_mask[m] = quarry_candidates(catalogue, m);
  catalogue.indexed = true;
}

void build_quarry(const QuarryCatalogue& catalogue, std::int64_t x, std::int64_t y, const LayerCellSet& quarry_cells,
                  std::vector<Placement>& out) {
  const auto step = [](std::int64_t v, std::int64_t d) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) + static_cast<std::uint64_t>(d));
  };
  unsigned m = 0;
  if (quarry_cells.contains(step(x, 1), y)) m |= 1;
  if (quarry_cells.contains(x, step(y, 1))) m |= 2;
  if (quarry_cells.contains(step(x, -1), y)) m |= 4;
  if (quarry_cells.contains(x, step(y, -1))) m |= 8;

  // An edge reaches 0.5 to meet a neighbour and stops at 0.46 otherwise. With no neighbour along
  // x, scale_x is 0.92 / 1.061, about 0.867.
  const double high_x = (m & 1) ? 0.5 : 0.46, low_x = (m & 4) ? -0.5 : -0.46;
  const double high_y = (m & 2) ? 0.5 : 0.46, low_y = (m & 8) ? -0.5 : -0.46;
  const double scale_x = (high_x - low_x) / 1.061, scale_y = (high_y - low_y) / 0.996;
  const double fx = static_cast<double>(x), fy = static_cast<double>(y);
  Placement block;
  block.template_entity = &catalogue.block;
  block.position = {fx + low_x + 0.538 * scale_x, fy + low_y + 0.498 * scale_y, 0.018296362023070098};
  block.scale = {scale_x, scale_y, 0.7985803016858918};
  // Added before any template is looked up, so the block is placed even if no candidate exists.
  // Placements point into the catalogue, which must outlive them.
  out.push_back(block);

  std::vector<QuarryCandidate> computed;
  if (!catalogue.indexed) computed = quarry_candidates(catalogue, m);
  const std::vector<QuarryCandidate>& found = catalogue.indexed ? catalogue.by_mask[m] : computed;
  if (found.empty()) return;
  const QuarryCandidate pick = found[unit_index(position_unit(x, y, 0, 301), found.size())];
  const Candidate chosen{&catalogue.cells[pick.cell], pick.r, pick.cell};
  const unsigned open = open_sides(chosen, m);
  for (const QuarryDecoration& d : chosen.cell->decorations) {
    // Tested before turning, as both the overhangs and the open sides are in the template's frame.
    if (!fits(d, open)) continue;
    const Turned2 offset = rot_r(d.dx, d.dy, chosen.r);
    Placement p;
    p.template_entity = &d.entity;
    p.position = {fx + offset[0], fy + offset[1], d.dz + 0.01};
    // The same r turned the offset above, so the piece and its place turn together.
    p.turns = chosen.r;
    out.push_back(p);
  }
}

}  // namespace tessaloom::game
