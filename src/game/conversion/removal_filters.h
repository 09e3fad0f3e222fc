// Taking fields out of copied entities. Each filter removes the first entry,
// in name order, whose name matches and gives it back, so a caller loops
// until none is left; everything else stays.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "game/entities/entity_body.h"
#include "game/entities/entity_fields.h"
#include "game/entities/property_value.h"

namespace tessaloom::game {

using PropertyMap = std::map<std::string, PropertyValue>;
using TakenProperty = std::pair<std::string, PropertyValue>;

// Names beginning "scale.".
std::optional<TakenProperty> next_scale_property(PropertyMap& map);

// Names that `other` lacks (a default whose value is gone).
std::optional<TakenProperty> next_unmatched_property(PropertyMap& map, const PropertyMap& other);

// Names beginning "scale." or "tint_color_".
std::optional<TakenProperty> next_look_property(PropertyMap& map);

// Where an entity stands and what ties it to its own level: names beginning
// "position.", "visual_position.", "XXX_Deprecated_bounding_center.",
// "theta_", "group_id" or "entity_name", and, unless orientation is kept,
// "orientation.".
std::optional<TakenProperty> next_placement_property(PropertyMap& map, bool keep_orientation);

// Names beginning "XXX_Deprecated_bounding_center".
std::optional<TakenProperty> next_deprecated_bounds_property(PropertyMap& map);

// A field of a record copied from another file: dropped when the field
// table doesn't name its index, when it ties the entity to its place
// (position, visual position) or to other entities and progress (group_id,
// unlocked_by_id, entity_name ...); otherwise a deep copy.
std::optional<DecodedField> keep_copied_field(const DecodedField& field, const FieldNames& names);

}  // namespace tessaloom::game
