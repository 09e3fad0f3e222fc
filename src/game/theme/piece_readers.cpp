/*
 * Reads typed values, transforms and wall cells out of an entity's named properties for the theme
 * piece readers. A missing property or one of another type gives a default instead of an error,
 * and numbers outside the 64-bit range are clamped or wrapped in a defined way. The last functions
 * select the entities that count as pieces and copy one without its placement properties.
 */
#include "game/theme/piece_readers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <variant>

#include "game/conversion/removal_filters.h"

namespace tessaloom::game {
namespace {

// 2^63 exactly: every double at or above it is past the largest int64.
constexpr double kTwo63 = 9223372036854775808.0;

// Casting a double that doesn't fit into int64 is undefined behaviour, so the limits are tested
// first. The lower test is strict because -2^63 itself fits; NaN becomes 0.
std::int64_t saturate(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (whole < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(whole);
}

// Keeps the low 64 bits, so 2^64 + 5 becomes 5; it wraps where saturate clamps.
std::int64_t low_64(Int128 v) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(v)); }

Offset3 cross(const Offset3& a, const Offset3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::string axis_name(std::string_view prefix, char axis) {
  std::string name(prefix);
  name += axis;
  return name;
}

}  // namespace

std::int64_t snap(double v) { return saturate(std::floor(v + 0.5)); }

std::int64_t round_away(double v) { return saturate(std::round(v)); }

// Accepts an integer property as well as a double, since either can hold a whole number.
double read_number(const GameEntity& entity, std::string_view name, double fallback) {
  const PropertyValue* value = entity_property(entity, name);
  if (!value) return fallback;
  if (const auto* f = std::get_if<double>(&value->value)) return *f;
  if (const auto* i = std::get_if<Int128>(&value->value)) return static_cast<double>(*i);
  return fallback;
}

// A property stored as a double gives 0 here; it is not truncated.
std::int64_t read_integer(const GameEntity& entity, std::string_view name) {
  const PropertyValue* value = entity_property(entity, name);
  if (!value) return 0;
  if (const auto* i = std::get_if<Int128>(&value->value)) return low_64(*i);
  return 0;
}

std::string read_text(const GameEntity& entity, std::string_view name) {
  const PropertyValue* value = entity_property(entity, name);
  if (!value) return {};
  if (const auto* s = std::get_if<std::string>(&value->value)) return *s;
  return {};
}

std::string entity_mesh(const GameEntity& entity) { return read_text(entity, "mesh"); }

// Scales first, then rotates by v + w·t + q×t with t = 2·(q×v), which assumes a unit quaternion.
// The entity's position is not added. For a quarter turn about z and scale.x 2, offset (1, 0, 0)
// becomes (2, 0, 0) and then about (0, 2, 0).
Offset3 entity_scale_orientation(const GameEntity& entity, const Offset3& offset) {
  const Offset3 v = {offset[0] * read_number(entity, "scale.x", 1.0), offset[1] * read_number(entity, "scale.y", 1.0),
                     offset[2] * read_number(entity, "scale.z", 1.0)};
  const Offset3 q = {read_number(entity, "orientation.x", 0.0), read_number(entity, "orientation.y", 0.0),
                     read_number(entity, "orientation.z", 0.0)};
  const double w = read_number(entity, "orientation.w", 1.0);
  const Offset3 c = cross(q, v);
  const Offset3 t = {2.0 * c[0], 2.0 * c[1], 2.0 * c[2]};
  const Offset3 qt = cross(q, t);
  return {v[0] + w * t[0] + qt[0], v[1] + w * t[1] + qt[1], v[2] + w * t[2] + qt[2]};
}

bool starts_with_any(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes)
    if (name.starts_with(prefix)) return true;
  return false;
}

std::int64_t wall_origin(const GameEntity& entity, char axis) {
  const auto rounded = static_cast<std::uint64_t>(round_away(read_number(entity, axis_name("position.", axis), 0.0)));
  const auto corner = static_cast<std::uint64_t>(read_integer(entity, axis_name("wall_data.corner.", axis)));
  return static_cast<std::int64_t>(rounded + corner);
}

// Lists the cells whose bits are set, lowest bit first, with x running fastest, then y, then z.
// With dx 3 and dy 2, bit 7 is in row 2, so it lies at x 1, y 0, z 1 from the origin.
std::vector<ThemeCell> wall_bits(const GameEntity& entity) {
  const std::int64_t dx = read_integer(entity, "wall_data.dimensions.x");
  const std::int64_t dy = read_integer(entity, "wall_data.dimensions.y");
  const std::int64_t dz = read_integer(entity, "wall_data.dimensions.z");
  std::vector<std::uint64_t> words;
  if (const PropertyValue* slots = entity_property(entity, "wall_data.bits.slots")) {
    if (const auto* list = std::get_if<PropertyList>(&slots->value)) {
      words.reserve(list->size());
      for (const PropertyValue& element : *list) {
        const auto* i = std::get_if<Int128>(&element.value);
        // A slot that isn't an integer still takes up a word of zeros, which keeps the bit numbers
        // of later words right.
        words.push_back(i ? static_cast<std::uint64_t>(*i) : 0);
      }
    }
  }
  // The divisions below need dx and dy to be at least 1.
  if (dx < 1 || dy < 1 || dz < 1) return {};
  const std::int64_t count = read_integer(entity, "wall_data.bits.count");
  if (count <= 0) return {};
  const ThemeCell origin{wall_origin(entity, 'x'), wall_origin(entity, 'y'), wall_origin(entity, 'z')};

  // The count comes from the file and may be anything up to 2^63: only the
  // bits the slots actually hold are visited, and z is taken as
  // (i div dx) div dy, the same number as i div (dx·dy) without its overflow.
  const std::uint64_t held = static_cast<std::uint64_t>(words.size()) * 64;
  const std::uint64_t end = std::min(static_cast<std::uint64_t>(count), held);
  const auto udx = static_cast<std::uint64_t>(dx);
  const auto udy = static_cast<std::uint64_t>(dy);
  std::vector<ThemeCell> cells;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::uint64_t word = words[w];
    while (word != 0) {
      const std::uint64_t i = w * 64 + static_cast<std::uint64_t>(std::countr_zero(word));
      // Clears the lowest set bit, so the loop runs once for each set bit and not 64 times a word.
      word &= word - 1;
      // Bits come in rising order, so the first one past the end finishes the whole walk.
      if (i >= end) return cells;
      const std::uint64_t row = i / udx;
      cells.push_back({static_cast<std::int64_t>(static_cast<std::uint64_t>(origin.x) + i % udx),
                       static_cast<std::int64_t>(static_cast<std::uint64_t>(origin.y) + row % udy),
                       static_cast<std::int64_t>(static_cast<std::uint64_t>(origin.z) + row / udy)});
    }
  }
  return cells;
}

// Only bit 0 of the flags excludes an entity: 2 passes and 3 doesn't. Missing or non-integer flags
// also pass.
bool is_inanimate_piece(const GameEntity& entity) {
  if (entity.type_name != "Inanimate") return false;
  const PropertyValue* flags = entity_property(entity, "entity_flags");
  if (!flags) return true;
  const auto* i = std::get_if<Int128>(&flags->value);
  return !(i && (*i & 1) != 0);
}

// The pointers refer into the given vector, so it must outlive them and must not be resized
// meanwhile.
std::vector<const GameEntity*> inanimate_entities(const std::vector<GameEntity>& entities) {
  std::vector<const GameEntity*> out;
  for (const GameEntity& entity : entities)
    if (is_inanimate_piece(entity)) out.push_back(&entity);
  return out;
}

// The work happens in the loop condition, which repeats until the call reports nothing left.
void prune_defaults(GameEntity& entity) {
  while (next_unmatched_property(entity.defaults, entity.properties)) {
  }
}

GameEntity clone_entity(const GameEntity& entity, bool keep_orientation) {
  GameEntity copy = entity;
  while (next_placement_property(copy.properties, keep_orientation)) {
  }
  // Comes after the placement properties are gone, because pruning compares the defaults with the
  // properties that remain.
  prune_defaults(copy);
  return copy;
}

}  // namespace tessaloom::game
