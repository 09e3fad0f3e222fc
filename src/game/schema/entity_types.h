// From the schema document to the entity types: the value kind of any type
// descriptor and the flattened member list of Entity and of every struct
// derived from it, each member with the first version that has it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "game/schema/entity_schema.h"
#include "game/schema/game_schema.h"

namespace tessaloom::game {

// One flattened type holds at most this many leaves, and flattening visits at
// most kMaxFlattenVisits members for it; both sit far above any real type
// and only stop documents whose nested structs multiply without bound.
inline constexpr std::size_t kMaxFlattenedLeaves = 65'536;
inline constexpr std::size_t kMaxFlattenVisits = 1u << 20;

// Fails with "the schema has no structs" or "the game's Entity type wasn't
// found".
Result<EntitySchema> entity_types(const GameSchema& schema);

ValueKind value_kind(const EntitySchema& schema, const Json& descriptor);
ValueKind element_kind(const EntitySchema& schema, const Json& descriptor);

std::vector<EntityMember> flatten_member(const EntitySchema& schema, const Json& descriptor,
                                         const std::vector<std::string>& path,
                                         std::int64_t first_version);

std::vector<EntityMember> flatten_members(const EntitySchema& schema, const Json& members,
                                          const std::vector<std::string>& path,
                                          std::optional<std::size_t> left_out,
                                          std::int64_t first_version);

// The number rules for reading the document, shared with the tests.
std::int64_t read_signed_amount(const Json* value);
std::uint64_t read_flags(const Json* value);
std::optional<std::uint64_t> read_version(const Json* value);
// The first run of ASCII digits in the member's notes (joined with spaces),
// or none when there is none or it doesn't fit 64 signed bits.
std::optional<std::int64_t> first_version_in_notes(const Json* notes);

}  // namespace tessaloom::game
