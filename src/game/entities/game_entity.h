// Entities as named properties: each decoded field is entered under its
// member's name from the type's field table, so callers read values by
// dotted name (position.x, entity_flags) rather than by stored index.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/entities/decoded_entities.h"
#include "game/entities/entity_type_name.h"
#include "game/entities/property_value.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

struct GameEntity {
  EntityTypeName type_name;  // shared with the decoded entity it was read from
  std::map<std::string, PropertyValue> properties;  // ordered by name
  // The stored default beside each value, only where it isn't zero.
  std::map<std::string, PropertyValue> defaults;
  std::uint32_t id = 0;
};

// The entities in record order. Refuses a body with an undecodable rest, a
// field whose index the type's field table lacks, and, with "{type} {id}:
// data that can't be read", the entity whose maps take the document past
// what its file's budget left (see DecodedEntities::maps_may_hold).
Result<std::vector<GameEntity>> read_entities_file(const EntitySchema& schema, const DecodedEntities& document);
// The same, moving the values out of the document: each entity's fields go
// as its maps are made, so the document and the maps are held about once,
// not twice. The document keeps its entities without their fields.
Result<std::vector<GameEntity>> read_entities_file(const EntitySchema& schema, DecodedEntities&& document);

// The value stored under exactly that name, or null.
const PropertyValue* entity_property(const GameEntity& entity, std::string_view name);

// The property's Int; 0 when it is missing or isn't an Int, which callers
// rely on (a missing flags field reads as no flags set).
Int128 entity_property_int(const GameEntity& entity, std::string_view name);

}  // namespace tessaloom::game
