/*
 * Turns a level made of a base grid of spaces, `.` and `#`, plus optional letter grids, into rows
 * of format-2 codes. The base is checked first, then the floors and walls against it, because
 * those checks and the later loops index the grids by cell with no bounds checks of their own.
 * Next one fill floor is settled, the floor and wall rows are written, and the objects and
 * remaining fields are carried over. A refusal at any step returns an error and no level.
 */
#include "levels/format_v1.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "levels/utf8_text.h"

namespace tessaloom::levels {
namespace {

std::optional<FloorKind> floor_of_letter(char32_t c) {
  switch (c) {
    case U'c': return FloorKind::Cobblestone;
    case U'm': return FloorKind::Marble;
    case U'p': return FloorKind::Parquet;
    default: return std::nullopt;
  }
}

char floor_code(FloorKind kind) {
  // Indexed by the enumerator's value, so the order here must follow FloorKind, and a new kind
  // needs its code added or the read runs past the end.
  constexpr char kCodes[] = {'c', 'm', 'p'};
  return kCodes[static_cast<std::size_t>(kind)];
}

// The format-2 code of a format-1 wall letter, or 0 for none.
char wall_code(char letter) {
  switch (letter) {
    case 'h': return 'H';
    case 'c': return 'C';
    case 'j': return 'J';
    case 'q': return 'Q';
    case 'g': return 'H';  // the legacy planter letter
    case 't': return 'T';
    case 's': return 'S';
    case 'r': return 'R';
    case 'e': return 'E';
    case 'u': return 'U';
    case 'b': return 'B';
    case 'k': return 'K';
    case 'y': return 'Y';
    default: return 0;
  }
}

// Every grid's characters are ASCII, so a row fits when it has `columns`
// bytes that each pass `ok`; a multi-byte character fails `ok` anyway.
template <class CellOk>
bool grid_fits(const std::vector<std::string>& grid, const Size& size, CellOk ok) {
  // Sizes are compared before any cell, so `ok` only sees coordinates inside the grid and may
  // index another grid of the same size.
  if (grid.size() != size.rows) return false;
  for (std::size_t y = 0; y < grid.size(); ++y) {
    if (grid[y].size() != size.columns) return false;
    for (std::size_t x = 0; x < grid[y].size(); ++x) {
      if (!ok(x, y, grid[y][x])) return false;
    }
  }
  return true;
}

bool grid_has_block(const std::vector<std::string>& grid) {
  return std::any_of(grid.begin(), grid.end(),
                     [](const std::string& row) { return row.find_first_not_of(' ') != std::string::npos; });
}

}  // namespace

std::optional<FloorKind> floor_letter_at(const LevelContentV1& content, std::uint32_t x, std::uint32_t y) {
  if (!content.floors || y >= content.floors->size()) return std::nullopt;
  const auto c = code_point_at((*content.floors)[y], x);
  if (!c) return std::nullopt;
  return floor_of_letter(*c);
}

Result<LevelContent> upgrade_level_content(LevelContentV1 v1) {
  const Size size = v1.size;
  const auto& base = v1.base;
  const auto base_at = [&](std::size_t x, std::size_t y) { return base[y][x]; };

  if (!grid_fits(base, size, [](std::size_t, std::size_t, char c) { return c == ' ' || c == '.' || c == '#'; })) {
    return error("the level's base tiles don't fit its size");
  }
  // A `.` must have a letter, a `#` may have one or a space, and an empty cell must have a space.
  if (v1.floors && !grid_fits(*v1.floors, size, [&](std::size_t x, std::size_t y, char c) {
        const bool letter = floor_of_letter(static_cast<unsigned char>(c)).has_value();
        switch (base_at(x, y)) {
          case '.': return letter;
          case '#': return letter || c == ' ';
          default: return c == ' ';
        }
      })) {
    return error("the level's floors don't fit its base");
  }
  if (v1.walls && !grid_fits(*v1.walls, size, [&](std::size_t x, std::size_t y, char c) {
        return base_at(x, y) == '#' ? wall_code(c) != 0 : c == ' ';
      })) {
    return error("the level's walls don't fit its base");
  }

  const FloorKind style = style_floor(v1.style.value_or(LevelStyle::Courtyard));
  FloorKind fill = style;
  if (v1.fill) {
    fill = *v1.fill;
  } else {
    std::array<std::size_t, kFloorKindCount> counts{};
    for (std::uint32_t y = 0; y < size.rows; ++y) {
      for (std::uint32_t x = 0; x < size.columns; ++x) {
        if (base_at(x, y) != '.') continue;
        const auto kind = v1.floors ? floor_letter_at(v1, x, y) : std::optional<FloorKind>(style);
        if (kind) ++counts[static_cast<std::size_t>(*kind)];
      }
    }
    // The search starts at the style's floor and moves only on a strictly larger count, so the
    // style wins a tie it is part of. With a marble style and two `c` and two `p`, cobblestone
    // beats marble 2 to 0, then parquet fails to beat 2.
    for (std::size_t k = 0; k < kFloorKindCount; ++k) {
      if (counts[k] > counts[static_cast<std::size_t>(fill)]) fill = static_cast<FloorKind>(k);
    }
  }

  std::vector<std::string> floor_rows(size.rows, std::string(size.columns, ' '));
  std::vector<std::string> wall_rows(size.rows, std::string(size.columns, ' '));
  for (std::uint32_t y = 0; y < size.rows; ++y) {
    for (std::uint32_t x = 0; x < size.columns; ++x) {
      const char cell = base_at(x, y);
      if (cell == ' ') continue;
      const auto letter = floor_letter_at(v1, x, y);
      if (cell == '.') {
        floor_rows[y][x] = floor_code(letter.value_or(style));
      } else {
        floor_rows[y][x] = floor_code(letter.value_or(fill));
        const char wall = v1.walls ? wall_code((*v1.walls)[y][x]) : 0;
        // With a walls grid each `#` has passed the check above, so 0 only means that there is no
        // grid, and the wall becomes `H`.
        wall_rows[y][x] = wall != 0 ? wall : 'H';
      }
    }
  }

  LevelContent content;
  // A slab of nothing but spaces is left out, so `blocks` may hold zero, one or two slabs, the
  // floor first.
  if (grid_has_block(floor_rows)) content.blocks.push_back({0, std::move(floor_rows)});
  if (grid_has_block(wall_rows)) content.blocks.push_back({1, std::move(wall_rows)});

  content.objects.reserve(v1.objects.size());
  for (const auto& o : v1.objects) {
    if (o.kind.is(GameObjectKind::LilyPad) || o.kind.is(GameObjectKind::Current)) {
      return error("a level of format 1 can't have a lily pad or a current");
    }
    content.objects.push_back({o.x, o.y, 0, o.color, o.facing, o.kind});
  }

  content.format = 2;
  content.id = std::move(v1.id);
  content.name = std::move(v1.name);
  content.size = size;
  content.empty = v1.empty;
  content.sun = v1.sun;
  content.fog = v1.fog;
  content.camera = v1.camera;
  content.fill = fill;
  content.screenshot = std::move(v1.screenshot);
  return content;
}

}  // namespace tessaloom::levels
