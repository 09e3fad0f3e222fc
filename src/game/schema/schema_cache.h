// One copy of the game build's type table per build, in deployment's work
// folder, so that gloamreach.exe is scanned again only when the game changes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/schema/entity_schema.h"
#include "game/schema/game_schema.h"

namespace tessaloom::game {

// Cache documents nest at most this deep: the descriptor depth cap plus the
// document's own levels, with room to spare, so every file we write reads
// back and a crafted one can't exhaust the stack.
inline constexpr std::size_t kCacheMaxDepth = kMaxTypeDepth + 16;
// A cache file larger than this is not read (a real one is a few megabytes).
inline constexpr std::uintmax_t kMaxCacheBytes = 256u << 20;
// gloamreach.exe is tens of megabytes; anything past this is not the game.
inline constexpr std::uintmax_t kMaxExeBytes = 1u << 30;

// The folder "game" in the application's data folder.
std::filesystem::path schema_work_folder(const std::filesystem::path& data_folder);

// The first 16 of the digest's 64 hexadecimal digits.
std::string build_key(std::string_view exe_sha256);

// work_folder / "schema-{key}.json".
std::filesystem::path schema_cache_path(const std::filesystem::path& work_folder,
                                        std::string_view build_key);

// The cached document when the file reads, parses, has "format" the integer
// 1 and "exe_sha256" equal to the full digest; none otherwise.
std::optional<GameSchema> read_cached_schema(const std::filesystem::path& file,
                                             std::string_view exe_sha256);

// Creates the work folder and writes the document as compact JSON with sorted
// keys, replacing any file of that name. False when it couldn't; the caller
// goes on without a cache.
bool write_cached_schema(const std::filesystem::path& work_folder, std::string_view build_key,
                         const GameSchema& schema);

using SchemaReader =
    std::function<Result<GameSchema>(std::span<const std::uint8_t>, std::string_view)>;

// The game build's schema for the executable's bytes: the cached copy when it
// is valid, else `reader`'s result, which is then cached.
Result<GameSchema> cached_game_schema(std::span<const std::uint8_t> exe,
                                      std::string_view exe_sha256,
                                      const std::filesystem::path& work_folder,
                                      const SchemaReader& reader = read_game_schema);

// Step 1 alone: gloamreach.exe's bytes, or "can't read the game's
// gloamreach.exe: {}" with the system's reason.
Result<std::vector<std::uint8_t>> read_game_exe(const std::filesystem::path& exe_path);

// Steps 2 to 5 for bytes already read and hashed.
Result<EntitySchema> entity_schema_for(std::span<const std::uint8_t> exe,
                                       std::string_view exe_sha256,
                                       const std::filesystem::path& work_folder,
                                       const SchemaReader& reader = read_game_schema);

// What deployment calls: reads gloamreach.exe (failing with "can't read the
// game's gloamreach.exe: {}"), takes its schema from the cache or from the
// executable, builds the entity types and checks the ones levels need.
Result<EntitySchema> load_entity_schema(const std::filesystem::path& exe_path,
                                        const std::filesystem::path& work_folder,
                                        const SchemaReader& reader = read_game_schema);

}  // namespace tessaloom::game
