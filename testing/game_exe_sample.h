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

}  // namespace tessaloom::testing
