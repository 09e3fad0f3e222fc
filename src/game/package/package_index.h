// Reading a level package: its table of contents, and one entry's bytes by
// name. An index is a value describing the file as it was when read; it holds
// no open file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "game/package/package_format.h"

namespace tessaloom::game {

struct PackageEntry {
  std::string name;  // a path inside the game, compared byte for byte
  std::uint64_t size = 0;
  std::uint64_t offset = 0;  // absolute file offset of the data
};

struct PackageIndex {
  std::filesystem::path path;
  std::vector<PackageEntry> entries;  // in table order
  // Entry name to its position in `entries`; of two entries with one name the
  // later one is found.
  std::unordered_map<std::string, std::size_t> by_name;
  PackageHeader header{};  // exactly as read
};

// Reads the header and the table of contents only; offsets and sizes are not
// compared with the file's length here.
Result<PackageIndex> read_package_index(const std::filesystem::path& path);

// The entry's bytes, exactly `size` of them. Opens and closes the file on
// every call.
Result<std::vector<std::uint8_t>> read_package_entry(const PackageIndex& index, std::string_view name);

// The entry that a name finds, or none.
const PackageEntry* find_package_entry(const PackageIndex& index, std::string_view name);

}  // namespace tessaloom::game
