// An entity's body: fields separated by the byte 0xFD, optionally ending in
// one more 0xFD. A field is its 16-bit index, then its default, then its
// value, both encoded by the member's kind. Whatever doesn't decode is kept
// as it was, so a body always encodes back to the bytes it came from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "game/entities/entity_fields.h"
#include "game/entities/entity_type_name.h"
#include "game/entities/property_value.h"
#include "game/entities/value_codec.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

inline constexpr std::uint8_t kFieldSeparator = 0xFD;

struct DecodedField {
  std::uint16_t index = 0;  // as stored, bits 13 to 15 included
  PropertyValue default_value;
  PropertyValue value;
};

// The body's bytes from the first field that doesn't decode to the end.
struct UndecodedField {
  std::vector<std::uint8_t> bytes;
};

using EntityField = std::variant<DecodedField, UndecodedField>;

struct DecodedEntity {
  EntityTypeName type_name;
  std::vector<EntityField> fields;  // in body order; an undecoded field only last
  std::uint32_t id = 0;
  // The body ended with a 0xFD right after a decoded field.
  bool trailing_separator = false;
};

// Never fails: at worst the whole body is one undecoded field. A field that
// the budget can't hold (its lists, or its place among the fields) stays
// undecoded, with the rest of the body, and marks the budget as run out;
// the fields' room beyond what they use is given back at the end.
DecodedEntity decode_entity_body(const EntitySchema& schema, EntityTypeName type_name, std::uint32_t id,
                                 std::span<const std::uint8_t> body, const TypeVersions& versions,
                                 ValueBudget& budget);
// The same with a budget of the body's own size.
DecodedEntity decode_entity_body(const EntitySchema& schema, EntityTypeName type_name, std::uint32_t id,
                                 std::span<const std::uint8_t> body, const TypeVersions& versions);

Result<std::vector<std::uint8_t>> encode_entity_body(const EntitySchema& schema, const DecodedEntity& entity,
                                                     const TypeVersions& versions);

}  // namespace tessaloom::game
