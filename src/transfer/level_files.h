// Levels as JSON files: picking files to import and reading them with a size
// limit, and writing an exported level where the user chose. The page parses
// and makes the texts; nothing here reads a level.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"

namespace tessaloom {
class CommandTable;
}

namespace tessaloom::transfer {

inline constexpr std::string_view kTransferTarget = "tessaloom_lib::transfer";
// The largest picked file that is read.
inline constexpr std::size_t kPickedFileLimit = 8 * 1024 * 1024;

struct PickedFile {
  std::string name;
  std::optional<std::string> text;
  std::optional<std::string> error;  // "too_large" or "unreadable"
};

// Blocking. Never reads past the limit plus one byte, never waits on a FIFO
// or a device, and answers "unreadable" for anything but a regular file.
PickedFile read_picked_file(const std::filesystem::path& path);

// {name, text} or {name, error}.
Json picked_file_json(const PickedFile& file);

// `level_files_pick` and `level_save_file`, both tasks.
void add_level_file_commands(CommandTable& table);

}  // namespace tessaloom::transfer
