// One deployment run: the slotted levels go into the game's level package,
// rebuilt from the verified copy of the original, with two loose files per
// level beside it and every write recorded in deploy.json, so that a crash
// at any moment leaves states the next run recognises. Nothing is rewritten
// when the files are the ones written last time and the live package is
// still the file deployment wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/result.h"
#include "game/deploy/deploy_record.h"
#include "game/deploy/deploy_types.h"
#include "game/package/package_index.h"
#include "levels/database.h"
#include "platform/files.h"
#include "platform/processes.h"

namespace tessaloom::game::deploy {

// Builds one level's package entries under its game level name.
using BuildLevel =
    std::function<std::variant<LevelFiles, DeployError>(const levels::LevelContent&, const std::string& name)>;

// Where the level conversion enters: one call that gathers the templates
// from the copy of the original and answers the function that builds each
// level, and one that adds an entrance per slot to the overworld's bytes.
struct LevelSide {
  std::function<Result<BuildLevel>(const DeployContext&, const PackageIndex& original)> gather;
  std::function<Result<std::vector<std::uint8_t>>(std::span<const std::uint8_t> overworld, const EntitySchema&,
                                                  std::span<const NewName>)>
      entrance;
};

struct DeployPaths {
  std::filesystem::path game_folder;  // holds gloamreach.exe, data/, data-common/
  std::filesystem::path data_folder;  // the application's; the work folder "game" lies in it
};

// Null means the machine's own.
struct DeploySeams {
  platform::Processes* processes = nullptr;
  platform::Files* files = nullptr;
};

struct Deployed {
  bool unchanged = false;
  friend bool operator==(const Deployed&, const Deployed&) = default;
};
using DeployResult = std::variant<Deployed, DeployError>;

using DeployProgress = std::function<void(double)>;

inline constexpr std::string_view kLightFileBytes{"\x03\0\0\0\0\0\0\0", 8};
inline constexpr std::string_view kPaintFileBytes{"allp\x06\0\0\0\0\0\0\0\0\0\0\0", 16};

// Blocking; calls progress on the calling thread, from 0 to 1, never falling.
DeployResult deploy_levels(const DeployPaths& paths, std::span<const levels::SlottedLevel> slotted,
                           const SaveLevel& save, const DeployProgress& progress, const LevelSide& level_side,
                           DeploySeams seams = {});

// The unchanged test: the record's applied entry is this build's, has this
// digest, and the live package still has the fingerprint it had after that
// run. Hashes nothing.
bool applied_is_current(platform::Files& files, std::string_view build_key, std::string_view digest,
                        const std::filesystem::path& live, const std::optional<Applied>& applied);

// A name that step 12 writes: "data-common/" + a game level name + one of
// the two loose file endings. Only such names are ever removed again.
bool is_loose_file_name(std::string_view name);

}  // namespace tessaloom::game::deploy
