// Unique names for the game's types. One name in the executable can stand for
// several different records (templated or redefined types); each distinct
// layout becomes a variant with a name of its own: Foo, Foo__2, Foo__3.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/schema/type_records.h"
#include "game/schema/type_scan.h"

namespace tessaloom::game {

// Letters and digits (in the Unicode sense) stay, everything else becomes
// '_'; an empty result is "anon_" and the address in hex, a leading ASCII
// digit gets "anon_" in front.
std::string clean_type_name(std::string_view name, std::uint64_t address);

enum class RecordKind { Struct, Enum };

// Address -> unique name, shared by structs and enums.
using NameMap = std::unordered_map<std::uint64_t, std::string>;

// Groups each candidate's records into variants and names them into `names`.
// False when a record of some candidate can't be read.
bool name_records(TypeRecordReader& reader, RecordKind kind,
                  const std::vector<TypeCandidate>& candidates, NameMap& names);

}  // namespace tessaloom::game
