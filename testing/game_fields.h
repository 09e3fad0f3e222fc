// The synthetic game's entity types: every type the converter, the theme
// collectors and deployment touch, with every field they read or write,
// kept here as one inventory so that the converter's, the themes' and
// deployment's tests type their entities against the same game build. A
// field missing from it fails typing with "unknown field", as a field the
// real game lacks would.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/entities/decoded_entities.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::testing {

// How a field is stored. The vector shapes stand for their components
// (".x", ".y", ".z", then ".w"), each an F32.
enum class FieldShape { F32, Vec3, Vec4, I64, U32, U8, Bool, Str, StrList, Vec3List, IntList };

struct InventoryField {
  std::string_view type;  // "Entity" for the base every type derives from
  std::string_view name;  // dotted, without the components of a vector shape
  FieldShape shape;
};

// The base's fields first, then each type's own, types in a fixed order.
const std::vector<InventoryField>& field_inventory();

// The entity types in the inventory's order, the base left out.
std::vector<std::string_view> inventory_types();

// gloamreach.exe declaring the inventory: each type derives from Entity,
// dotted names become nested structs.
std::vector<std::uint8_t> synthetic_game_exe();

// The entity types read back out of synthetic_game_exe(), once.
const game::EntitySchema& synthetic_entity_schema();

// An entities header listing every inventory type at version 1, with no
// entities: the type table every synthetic entities file carries.
game::DecodedEntities synthetic_entities_header();

}  // namespace tessaloom::testing
