/*
 * Derives views of a level from its slabs of text rows, where a character is a block code.
 * level_cells_by_row does the shared work: it lays the slabs over one flat grid, cell y * columns
 * + x, and leaves each cell's blocks sorted by top with one block per top. exposed_tops and
 * wall_runs walk that grid and rely on this order, turning the index back into x and y with % and
 * /.
 */
#include "levels/block_views.h"

#include <algorithm>
#include <array>

#include "levels/utf8_text.h"
#include "levels/validation.h"

namespace tessaloom::levels {

namespace {

// Slab characters are looked up once per cell per slab: a table, not a scan.
struct CodeTable {
  std::array<BlockLook, 128> look{};
  std::array<bool, 128> has{};
};

constexpr CodeTable make_code_table() {
  CodeTable table;
  for (const auto& entry : kBlockLookCodes) {
    table.look[static_cast<unsigned char>(entry.code)] = entry.look;
    table.has[static_cast<unsigned char>(entry.code)] = true;
  }
  // Written after the loop, so this look wins for 'G' whatever the list holds. canonical_code
  // searches the list alone and therefore doesn't see this entry.
  table.look['G'] = BlockLook{BlockCategory::Wall, kPlanterWall};  // the legacy planter code
  table.has['G'] = true;
  return table;
}

}  // namespace

std::optional<BlockLook> look_of_code(char32_t code) {
  static constexpr CodeTable kTable = make_code_table();
  if (code >= 128 || !kTable.has[code]) return std::nullopt;
  return kTable.look[code];
}

char canonical_code(BlockLook look) {
  for (const auto& entry : kBlockLookCodes) {
    if (entry.look == look) return entry.code;
  }
  return ' ';
}

std::optional<BlockLook> block_look_at(const LevelContent& content, std::uint32_t x, std::uint32_t y,
                                       std::uint32_t top) {
  for (const auto& slab : content.blocks) {
    if (slab.top != top) continue;
    if (y >= slab.rows.size()) return std::nullopt;
    const auto c = code_point_at(slab.rows[y], x);
    if (!c) return std::nullopt;
    return look_of_code(*c);
  }
  return std::nullopt;
}

std::vector<CellStack> level_cells_by_row(const LevelContent& content) {
  const std::uint32_t columns = content.size.columns;
  const std::uint32_t rows = content.size.rows;
  // The views are for validated content; a stray size must not size a giant
  // allocation.
  if (columns > kMaxCellsEachWay || rows > kMaxCellsEachWay) return {};
  std::vector<CellStack> cells(static_cast<std::size_t>(columns) * rows);
  for (const auto& slab : content.blocks) {
    const std::size_t row_count = std::min<std::size_t>(slab.rows.size(), rows);
    for (std::size_t y = 0; y < row_count; ++y) {
      const std::string& row = slab.rows[y];
      // x counts code points while pos is the byte offset into the row, so a character of several
      // bytes still fills one column. A short row leaves the rest of its cells untouched.
      std::size_t pos = 0;
      for (std::size_t x = 0; x < columns && pos < row.size(); ++x) {
        const char32_t c = next_code_point(row, pos);
        if (auto look = look_of_code(c)) cells[y * columns + x].push_back({slab.top, *look});
      }
    }
  }
  for (auto& stack : cells) {
    if (stack.size() < 2) continue;
    // Ties on top are ordered by look so that unique, which keeps the first of equals, picks the
    // smallest look whatever order the slabs came in. Tops 3, 1, 3 become 1, 3.
    std::sort(stack.begin(), stack.end(), [](const CellBlock& a, const CellBlock& b) {
      return a.top != b.top ? a.top < b.top : a.look < b.look;
    });
    stack.erase(std::unique(stack.begin(), stack.end(),
                            [](const CellBlock& a, const CellBlock& b) { return a.top == b.top; }),
                stack.end());
  }
  return cells;
}

std::vector<ExposedTop> exposed_tops(const LevelContent& content) {
  const auto cells = level_cells_by_row(content);
  const std::uint32_t columns = content.size.columns;
  std::vector<ExposedTop> tops;
  for (std::size_t d = 0; d < cells.size(); ++d) {
    const CellStack& stack = cells[d];
    for (std::size_t i = 0; i < stack.size(); ++i) {
      const CellBlock& block = stack[i];
      if (block.look.category == BlockCategory::Wall) continue;
      // Tops are sorted and unique, so a block directly above can only be the next entry. The
      // 64-bit sum keeps the largest 32-bit top from wrapping to 0.
      const bool covered = i + 1 < stack.size() && stack[i + 1].top == block.top + std::uint64_t{1};
      if (covered) continue;
      tops.push_back({static_cast<std::uint32_t>(d % columns), static_cast<std::uint32_t>(d / columns),
                      block.top, block.look.category == BlockCategory::Beach, block.look.variant});
    }
  }
  return tops;
}

std::vector<WallRun> wall_runs(const LevelContent& content) {
  const auto cells = level_cells_by_row(content);
  const std::uint32_t columns = content.size.columns;
  std::vector<WallRun> runs;
  for (std::size_t d = 0; d < cells.size(); ++d) {
    const auto x = static_cast<std::uint32_t>(d % columns);
    const auto y = static_cast<std::uint32_t>(d / columns);
    const CellStack& stack = cells[d];
    const std::size_t first_run = runs.size();
    for (const CellBlock& block : stack) {
      if (block.look.category != BlockCategory::Wall) continue;
      // first_run keeps merging inside this cell; without it a run could carry on from the
      // previous cell's last one.
      if (runs.size() > first_run) {
        WallRun& last = runs.back();
        if (last.variant == block.look.variant && last.top + std::uint64_t{1} == block.top) {
          last.top = block.top;
          continue;
        }
      }
      // A run starts one below its lowest block, signed so that top 0 gives -1. Wall tops 2, 3 and
      // 5 of one variant make two runs: 1 to 3 and 4 to 5.
      runs.push_back({static_cast<std::int64_t>(block.top) - 1, x, y, block.top, block.look.variant, false});
    }
    for (std::size_t r = first_run; r < runs.size(); ++r) {
      const std::uint64_t above = runs[r].top + std::uint64_t{1};
      runs[r].covered = std::any_of(stack.begin(), stack.end(),
                                    [&](const CellBlock& b) { return b.top == above; });
    }
  }
  return runs;
}

}  // namespace tessaloom::levels
