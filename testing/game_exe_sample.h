// A small gloamreach.exe with the shapes of the real game's type table: the
// base type Entity and the five entity types levels are written with, each
// kind of member type, versions and notes, flag enums, a type defined twice
// and names that need cleaning.
#pragma once

#include <cstdint>
#include <vector>

namespace tessaloom::testing {

std::vector<std::uint8_t> sample_game_exe();

// A large executable for timing: `struct_count` entity-like structs in
// .rdata, and .text padded so the file is about `file_bytes` long.
std::vector<std::uint8_t> large_game_exe(std::size_t struct_count, std::size_t file_bytes);

// A hostile executable: `records` struct (or enum) records that all point
// at one array of `shared` members (or values) with empty names, so that a
// reader keeping each record's members on its own holds records x shared.
std::vector<std::uint8_t> records_sharing_one_array(bool enums, int records, int shared);

}  // namespace tessaloom::testing
