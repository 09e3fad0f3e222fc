// Whole entities files in decoded form: reading every body, writing a file
// from a decoded document, and appending new entities to an existing file.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "common/result.h"
#include "game/entities/entities_file.h"
#include "game/entities/entity_body.h"
#include "game/schema/entity_schema.h"

namespace tessaloom::game {

struct DecodedEntities {
  std::uint16_t header_u16 = 0;
  std::uint64_t header_u64 = 0;
  std::vector<TypeEntry> types;
  std::vector<DecodedEntity> entities;  // in record order
  // What the property maps made from this document may hold, in bytes: what
  // its file's budget left once it was decoded, so that the document and
  // its maps together stay within the one budget. A document made in memory
  // has no file to follow, and no bound.
  std::uint64_t maps_may_hold = std::numeric_limits<std::uint64_t>::max();
};

// Parses the file and decodes every body; fails with parse_entities' text,
// or with "{type} {id}: data that can't be read" for the entity that takes
// the file past its budget (see ValueBudget) or during which memory ran
// out, and "data that can't be read" for a file whose records alone are
// past it.
Result<DecodedEntities> read_entities(const EntitySchema& schema, std::span<const std::uint8_t> bytes);

// One record of a parsed file, decoded against the file's type versions,
// with a budget of the file's size.
DecodedEntity decode_entity(const EntitySchema& schema, std::span<const std::uint8_t> bytes, const EntitiesFile& file,
                            const EntityRecord& record);

// The whole file: header, type table, then each entity's record with its
// body encoded against this document's type versions. The first faulty
// entity in document order decides the message.
Result<std::vector<std::uint8_t>> encode_entities(const EntitySchema& schema, const DecodedEntities& document);

// The file's bytes with the new entities' records after the last one and the
// entity count raised. Existing records and the type table stay untouched,
// so new entities can only be of types that the file already lists.
Result<std::vector<std::uint8_t>> append_entities(const EntitySchema& schema, std::span<const std::uint8_t> bytes,
                                                  std::span<const DecodedEntity> entities);

}  // namespace tessaloom::game
