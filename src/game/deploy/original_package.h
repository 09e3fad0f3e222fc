// Deployment never edits the game's level package in place: it rebuilds it
// from a copy of the package as the game shipped it, kept per game build in
// the data folder. Securing decides on every run whether the live package is
// that original, one deployment wrote, or something it can't account for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "game/deploy/deploy_record.h"
#include "platform/files.h"

namespace tessaloom::game::deploy {

inline constexpr std::string_view kCopyMissingMessage =
    "levels.package has custom levels in it, but the copy of the original is missing. Use Steam's \"Verify "
    "integrity of game files\" to get the original back.";
inline constexpr std::string_view kUnaccountedMessage =
    "levels.package has custom levels in it that this app didn't record writing, so it can't tell what the "
    "original is. Use Steam's \"Verify integrity of game files\" to get the original back, then try again.";

std::filesystem::path live_package_path(const std::filesystem::path& game_folder);
std::filesystem::path backup_package_path(const std::filesystem::path& data_folder, std::string_view build_key);

// 64 lower-case hex digits, streamed through one 4 MiB buffer.
Result<std::string> file_sha256_hex(platform::Files& files, const std::filesystem::path& path);

// Size and last-write time from the metadata; none when that can't be read
// or the time lies before 1970.
std::optional<Fingerprint> file_fingerprint(platform::Files& files, const std::filesystem::path& path);

// The live package's hash at the start of the run (the replaced hash). May
// add or change the record's backup for `build_key`; the caller writes the
// record afterwards whatever the answer.
Result<std::string> secure_original_package(platform::Files& files, const std::filesystem::path& live,
                                            const std::filesystem::path& backup,
                                            const std::filesystem::path& data_folder,
                                            std::string_view build_key, State& record);

}  // namespace tessaloom::game::deploy
