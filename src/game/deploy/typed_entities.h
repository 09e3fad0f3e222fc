// The converter's named-property entities typed for the game's build: each
// value and default checked and converted against the kind the build's
// entity type declares, and laid out as the stored field records of an
// entities file that borrows its header and type table from one of the
// game's own files.
#pragma once

#include <span>

#include "common/result.h"
#include "game/entities/decoded_entities.h"
#include "game/entities/game_entity.h"
#include "game/entities/property_value.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game::deploy {

// The value in the form a field of `kind` stores it: an Int into a float
// storage becomes a Float; lists convert element by element. Any other
// pairing fails with "expected {kind}, got {value}".
Result<PropertyValue> convert_value(const PropertyValue& value, const ValueKind& kind);

// The default a field gets when the entity records none.
PropertyValue zero_of_kind(const ValueKind& kind);

// One entity per input entity, in input order, its fields sorted by index;
// the header values and type table are the template's (its entities are
// ignored). The first faulty entity decides the message.
Result<DecodedEntities> merge_level_entities(const EntitySchema& schema, std::span<const GameEntity> entities,
                                             const DecodedEntities& template_header);

}  // namespace tessaloom::game::deploy
