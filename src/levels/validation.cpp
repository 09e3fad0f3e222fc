/*
 * Checks a level against the rules for its fields, slabs and objects, and returns it normalised or
 * with the first broken rule's message. validate_level_content goes from single fields to slabs to
 * objects, since the object rules ask the slabs what lies at a spot. Two sorted indexes built for
 * the check, one of objects and one of slabs, answer those questions by binary search. The order,
 * standing and color checks can also be called on their own.
 */
#include "levels/validation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "levels/block_views.h"
#include "levels/screenshot_url.h"
#include "levels/utf8_text.h"

namespace tessaloom::levels {
namespace {

constexpr std::uint32_t kFormat = 2;
constexpr double kFirstHour = 6;
constexpr double kLastHour = 18;
constexpr std::uint32_t kMaxFog = 100;
constexpr std::uint32_t kFogStep = 5;
constexpr std::uint32_t kMinCamera = 30;
constexpr std::uint32_t kMaxCamera = 90;
constexpr std::uint32_t kCameraStep = 5;

// Both the order check and the standing check answer with this text.
constexpr std::string_view kObjectsMessage =
    "a level's objects must stand on exposed tops (a lily pad or a current on open water, a rock, a crystal or a "
    "skipping stone there too, a hero on a lily pad, a skipping stone on a rock or a crystal), a current, a "
    "fixture, a gate and something standing at most on a spot, in reading order and then by height";
constexpr std::string_view kColorsMessage =
    "a level's gates and switches must have a color of theirs, an exit door may have one of its own, nothing else "
    "one";
constexpr std::string_view kSlabRowsMessage = "a slab must be a row of looks (or nothing) for each of the level's rows";

// Takes the 8-4-4-4-12 form, 32 hex digits and 4 hyphens. Uppercase digits are refused, so one id
// has one spelling.
bool is_level_id(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// A space is an empty cell; any other character must be the code of a look. The count is in code
// points, and the row must fill the columns exactly.
bool row_fits(std::string_view row, std::uint32_t columns) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < row.size(); ++count) {
    const char32_t c = next_code_point(row, pos);
    if (c != U' ' && !look_of_code(c)) return false;
  }
  return count == columns;
}

// The row comes before the column, which gives reading order, then height, then layer. Two objects
// share a key when they're in the same layer of the same spot.
auto spot_key(const LevelObject& o) {
  return std::make_tuple(o.y, o.x, o.z, static_cast<std::uint8_t>(object_layer(o.kind)));
}

bool is_rock_or_crystal(ObjectKind k) { return k.is(GameObjectKind::Boulder) || k.is(GameObjectKind::Crystal); }

// The objects by spot, for the rules that ask what else stands there.
class SpotIndex {
 public:
  // Sorts entries of its own, so lookups work whatever order the caller's objects are in.
  explicit SpotIndex(std::span<const LevelObject> objects) {
    entries_.reserve(objects.size());
    for (const auto& o : objects) entries_.push_back({o.y, o.x, o.z, o.kind});
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.spot() < b.spot(); });
  }

  template <class Pred>
  bool any_at(std::uint32_t x, std::uint32_t y, std::uint32_t z, Pred pred) const {
    // The key puts y before x, unlike the parameters. Objects at the same spot lie side by side
    // after sorting, so the loop below visits just that run.
    const auto spot = std::make_tuple(y, x, z);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), spot,
                               [](const Entry& e, const auto& s) { return e.spot() < s; });
    for (; it != entries_.end() && it->spot() == spot; ++it) {
      if (pred(it->kind)) return true;
    }
    return false;
  }

 private:
  struct Entry {
    std::uint32_t y, x, z;
    ObjectKind kind;
    std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> spot() const { return {y, x, z}; }
  };
  std::vector<Entry> entries_;
};

// The slabs by top, each top answered by its first slab, as block_look_at
// does, without scanning the slabs for every question. Rows that are all
// ASCII (every row of a validated slab) are indexed by byte.
class SlabIndex {
 public:
  explicit SlabIndex(const LevelContent& content) : content_(content) {
    for (std::size_t i = 0; i < content.blocks.size(); ++i) by_top_.push_back({content.blocks[i].top, i, false});
    // The sort must be stable: slabs of equal top keep their order, and `unique` then keeps the
    // first. Tops 3, 1, 3 become 1 from slab 1 and 3 from slab 0, while slab 2 is dropped.
    std::stable_sort(by_top_.begin(), by_top_.end(), [](const Entry& a, const Entry& b) { return a.top < b.top; });
    by_top_.erase(std::unique(by_top_.begin(), by_top_.end(),
                              [](const Entry& a, const Entry& b) { return a.top == b.top; }),
                  by_top_.end());
    for (auto& entry : by_top_) {
      const auto& rows = content.blocks[entry.slab].rows;
      entry.ascii = std::all_of(rows.begin(), rows.end(), [](const std::string& row) {
        return std::all_of(row.begin(), row.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      });
    }
  }

  // A top without a slab, a row or column past the end, and a character that is no look all answer
  // false, so callers may ask beyond the level's edges.
  bool block_at(std::uint32_t x, std::uint32_t y, std::uint32_t top) const {
    auto it = std::lower_bound(by_top_.begin(), by_top_.end(), top,
                               [](const Entry& entry, std::uint32_t t) { return entry.top < t; });
    if (it == by_top_.end() || it->top != top) return false;
    const Slab& slab = content_.blocks[it->slab];
    if (y >= slab.rows.size()) return false;
    const std::string& row = slab.rows[y];
    if (it->ascii) return x < row.size() && look_of_code(static_cast<unsigned char>(row[x])).has_value();
    const auto c = code_point_at(row, x);
    return c && look_of_code(*c).has_value();
  }

 private:
  struct Entry {
    std::uint32_t top;
    std::size_t slab;
    bool ascii;
  };
  // A reference, so the content must outlive the index and its slabs stay unchanged meanwhile.
  const LevelContent& content_;
  std::vector<Entry> by_top_;
};

}  // namespace

bool objects_out_of_order(std::span<const LevelObject> objects) {
  for (std::size_t i = 1; i < objects.size(); ++i) {
    // Each key must be strictly greater than the one before, so an equal pair fails too. That's
    // what keeps a layer of a spot to one object.
    if (!(spot_key(objects[i - 1]) < spot_key(objects[i]))) return true;
  }
  return false;
}

bool objects_stand(std::span<const LevelObject> objects, std::uint32_t columns, std::uint32_t rows,
                   const LevelContent& content) {
  const SpotIndex spots(objects);
  const SlabIndex slabs(content);
  for (const auto& o : objects) {
    if (o.x >= columns || o.y >= rows) return false;
    // Open water is height 0 with no block of top 0 or 1 there.
    const bool open_water = o.z == 0 && !slabs.block_at(o.x, o.y, 0) && !slabs.block_at(o.x, o.y, 1);
    if (o.kind.is(GameObjectKind::LilyPad) || o.kind.is(GameObjectKind::Current)) {
      if (!open_water) return false;
      continue;
    }
    // Comes before `o.z + 1` is worked out, which would wrap to 0 for the largest value.
    if (o.z > kMaxObjectZ) return false;
    const bool block_here = slabs.block_at(o.x, o.y, o.z);
    const bool block_above = slabs.block_at(o.x, o.y, o.z + 1);
    // An exposed top is a block at the object's own height with none right above: at z 3, a block
    // of top 3 and none of top 4.
    if (block_here && !block_above) continue;
    const bool floats = o.kind.is(GameObjectKind::Boulder) || o.kind.is(GameObjectKind::Crystal) ||
                        o.kind.is(GameObjectKind::SkipStone);
    if (floats && open_water) continue;
    // A skipping stone at z 2 needs a rock or crystal at z 1. The test of z comes before `o.z -
    // 1`, which would wrap at 0. Whether that rock itself stands properly is settled on its own
    // turn in this loop.
    if (o.kind.is(GameObjectKind::SkipStone) && o.z >= 1 && !block_here && !block_above &&
        spots.any_at(o.x, o.y, o.z - 1, is_rock_or_crystal)) {
      continue;
    }
    // Open water implies z 0, and the hero and its lily pad share that z, so the pad is looked for
    // at the hero's own spot.
    if (o.kind.is_hero() && open_water &&
        spots.any_at(o.x, o.y, o.z, [](ObjectKind k) { return k.is(GameObjectKind::LilyPad); })) {
      continue;
    }
    return false;
  }
  return true;
}

bool object_colors_valid(std::span<const LevelObject> objects) {
  for (const auto& o : objects) {
    const ColorRule rule = color_rule(o.kind);
    if (!o.color) {
      if (rule.required) return false;
      continue;
    }
    // A kind with no allowed colors fails here whatever color it carries.
    if (std::find(rule.allowed.begin(), rule.allowed.end(), *o.color) == rule.allowed.end()) return false;
  }
  return true;
}

// Takes the level by value, so the name and rows are normalised in this copy, which is then
// returned.
Result<LevelContent> validate_level_content(LevelContent content) {
  if (content.format != kFormat) return error(fmt::format("this app reads level format {}, not {}", kFormat, content.format));

  if (!is_level_id(content.id)) return error("a level's id must be a UUID, lowercase with hyphens");

  const std::string_view trimmed = trim_white_space(content.name);
  // Trimming removes characters only at the ends, so equal sizes mean nothing changed. The new
  // string is built before the assignment because `trimmed` points into the old name.
  if (trimmed.size() != content.name.size()) content.name = std::string(trimmed);
  // Measured after trimming, so a name of nothing but white space has length 0 and is refused.
  const std::size_t name_length = code_point_count(content.name);
  if (name_length < 1 || name_length > kMaxNameLength) {
    return error(fmt::format("a level's name must be 1 to {} characters", kMaxNameLength));
  }

  const Size size = content.size;
  if (size.columns < 1 || size.columns > kMaxCellsEachWay || size.rows < 1 || size.rows > kMaxCellsEachWay) {
    return error(fmt::format("a level is {} to {} cells each way", 1, kMaxCellsEachWay));
  }

  if (content.sun) {
    const double sun = *content.sun;
    // Written as a negated range so that NaN, which fails both comparisons, is refused. A quarter
    // hour times 4 is whole: 6.25 gives 25 and passes, 6.1 gives 24.4 and doesn't.
    if (!(sun >= kFirstHour && sun <= kLastHour) || std::floor(sun * 4) != sun * 4) {
      return error(fmt::format("the sun's hour must be {} to {}, in quarter hours", kFirstHour, kLastHour));
    }
  }
  // An absent fog passes; 35 is a step of 5 and passes, 37 isn't.
  if (content.fog && (*content.fog > kMaxFog || *content.fog % kFogStep != 0)) {
    return error(fmt::format("the fog must be 0 to {}, in steps of {}", kMaxFog, kFogStep));
  }
  if (content.camera && (*content.camera < kMinCamera || *content.camera > kMaxCamera ||
                         *content.camera % kCameraStep != 0)) {
    return error(fmt::format("the camera's angle must be {} to {} degrees, in steps of {}", kMinCamera, kMaxCamera,
                             kCameraStep));
  }

  for (std::size_t i = 0; i < content.blocks.size(); ++i) {
    const Slab& slab = content.blocks[i];
    // Tops must rise but may leave gaps: 0, 2, 5 passes, while 2, 2 fails. The first slab has none
    // before it to compare with.
    if (slab.top > kMaxSlabTop || (i > 0 && slab.top <= content.blocks[i - 1].top)) {
      return error(fmt::format("a level's slabs must have tops 0 to {}, each higher than the last", kMaxSlabTop));
    }
    if (slab.rows.size() != size.rows) return error(std::string(kSlabRowsMessage));
    for (const auto& row : slab.rows) {
      if (!row_fits(row, size.columns)) return error(std::string(kSlabRowsMessage));
    }
  }

  // Rows are ASCII once they fit, so the legacy code is one byte to swap.
  for (auto& slab : content.blocks) {
    for (auto& row : slab.rows) std::replace(row.begin(), row.end(), 'G', 'H');
  }

  // Runs once the slabs have passed, so the standing rules are judged against rows of the right
  // number and width.
  if (objects_out_of_order(content.objects) || !objects_stand(content.objects, size.columns, size.rows, content)) {
    return error(std::string(kObjectsMessage));
  }
  if (!object_colors_valid(content.objects)) return error(std::string(kColorsMessage));

  if (content.screenshot && !is_screenshot_data_url(*content.screenshot)) {
    return error("a level's screenshot must be an AVIF's data URI, of at most 512 KiB");
  }
  return content;
}

}  // namespace tessaloom::levels
