// deploy.json: what deployment remembers between runs. For each game build
// the hash of the original level package and the fingerprint the live package
// had when it was last seen to be that original; and what the last deployment
// wrote. Read once at the start of a run, written whole up to three times.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/files.h"

namespace tessaloom::game::deploy {

__extension__ typedef unsigned __int128 u128;

inline constexpr std::uint32_t kDeployFormat = 1;

// A file's size and last-write time, nanoseconds since 1970-01-01 UTC.
struct Fingerprint {
  std::uint64_t size = 0;
  u128 modified_ns = 0;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

struct Backup {
  std::string sha256;               // of that build's original levels.package
  std::optional<Fingerprint> live;  // the live package when last seen to be it
  friend bool operator==(const Backup&, const Backup&) = default;
};

struct Applied {
  std::string build;
  std::vector<std::string> levels;
  std::string digest;
  std::string package_sha256;  // empty before any package was written
  std::optional<std::string> replaces;
  std::optional<Fingerprint> package;  // none in the record written just before the rename
  std::vector<std::string> added_files;
  friend bool operator==(const Applied&, const Applied&) = default;
};

struct State {
  std::uint32_t format = kDeployFormat;
  std::map<std::string, Backup> backups;  // by build key
  std::optional<Applied> applied;
  friend bool operator==(const State&, const State&) = default;
};

std::filesystem::path deploy_record_path(const std::filesystem::path& data_folder);

// The file form: two-space indentation, members in declaration order, one
// line break at the end.
std::string serialize_deploy_state(const State& state);

// Any problem (no file, unreadable, not a record, another format) gives the
// empty record: the run's first write replaces whatever was there.
State parse_deploy_state(std::string_view text);
State read_deploy_state(platform::Files& files, const std::filesystem::path& data_folder);

// deploy.tmp, flushed, renamed over deploy.json, and the folder flushed, so a
// crash leaves the old record or the new one, never a torn one.
Status write_deploy_state(platform::Files& files, const std::filesystem::path& data_folder,
                          const State& state);

std::string u128_decimal(u128 value);

}  // namespace tessaloom::game::deploy
