/*
 * Takes entries out of sorted property maps one per call, and separately decides which decoded
 * fields a copied record keeps. The next_ functions choose an entry by prefix or by absence from
 * another map, then pass it to take, which removes it and hands it over. keep_copied_field
 * compares whole names instead and leaves its input unchanged.
 */
#include "game/conversion/removal_filters.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace tessaloom::game {

namespace {

// The end iterator stands for no match and must be caught before extract. The extracted node gives
// up its key as non-const, so name and value are both moved out.
std::optional<TakenProperty> take(PropertyMap& map, PropertyMap::iterator it) {
  if (it == map.end()) return std::nullopt;
  auto node = map.extract(it);
  return TakenProperty{std::move(node.key()), std::move(node.mapped())};
}

// The first name, in map order, that begins with any of the prefixes: the
// smallest of each prefix's first match.
std::optional<TakenProperty> take_first_with_prefix(PropertyMap& map, std::initializer_list<std::string_view> prefixes) {
  auto first = map.end();
  for (const std::string_view prefix : prefixes) {
    // Names sharing a prefix are adjacent in the map, so only the entry at the lower bound needs
    // testing. For "scale." the bound passes over "scale" and lands on "scale.x".
    const auto it = map.lower_bound(std::string(prefix));
    if (it == map.end() || !it->first.starts_with(prefix)) continue;
    // Keeps the result independent of the order of the prefixes: "entity_name" is taken before
    // "position.x" although its prefix is listed later.
    if (first == map.end() || it->first < first->first) first = it;
  }
  return take(map, first);
}

constexpr std::array<std::string_view, 21> kUncopiedFields = {
    "group_id",        "unlock_is_or_gate",  "unlocked_by_id",    "unlocked_by_id2",      "unlocked_by_id3",
    "demo_phase",      "tower_flags",        "achievement",       "dropdown",             "context_type",
    "context_details", "riding_on_id",       "currently_disfavored", "currently_broken",  "entity_name",
    "position.x",      "position.y",         "position.z",        "visual_position.x",    "visual_position.y",
    "visual_position.z"};

}  // namespace

std::optional<TakenProperty> next_scale_property(PropertyMap& map) { return take_first_with_prefix(map, {"scale."}); }

std::optional<TakenProperty> next_unmatched_property(PropertyMap& map, const PropertyMap& other) {
  return take(map, std::find_if(map.begin(), map.end(), [&](const auto& entry) { return !other.contains(entry.first); }));
}

std::optional<TakenProperty> next_look_property(PropertyMap& map) {
  return take_first_with_prefix(map, {"scale.", "tint_color_"});
}

std::optional<TakenProperty> next_placement_property(PropertyMap& map, bool keep_orientation) {
  if (keep_orientation)
    return take_first_with_prefix(map, {"position.", "visual_position.", "XXX_Deprecated_bounding_center.", "theta_",
                                        "group_id", "entity_name"});
  return take_first_with_prefix(map, {"position.", "visual_position.", "XXX_Deprecated_bounding_center.", "theta_",
                                      "group_id", "entity_name", "orientation."});
}

std::optional<TakenProperty> next_deprecated_bounds_property(PropertyMap& map) {
  // No trailing dot here, so the bare name is taken too, unlike in next_placement_property.
  return take_first_with_prefix(map, {"XXX_Deprecated_bounding_center"});
}

std::optional<DecodedField> keep_copied_field(const DecodedField& field, const FieldNames& names) {
  const auto name = names.find(field.index);
  if (name == names.end()) return std::nullopt;
  if (std::find(kUncopiedFields.begin(), kUncopiedFields.end(), name->second) != kUncopiedFields.end())
    return std::nullopt;
  return DecodedField{field.index, copy_property_value(field.default_value), copy_property_value(field.value)};
}

}  // namespace tessaloom::game
