#include "game/deploy/original_package.h"

#include <fmt/format.h>

#include <vector>

#include "common/sha256.h"
#include "common/utf8_lossy.h"
#include "game/deploy/custom_levels.h"
#include "game/package/package_index.h"

namespace tessaloom::game::deploy {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kHashPiece = 4 * 1024 * 1024;

bool is_file(platform::Files& files, const fs::path& path) {
  const auto kind = files.kind(path);
  return kind && *kind == platform::EntryKind::file;
}

// The whole file copied to `to` and put on the disk; the system's text on
// failure.
Status copy_and_flush(platform::Files& files, const fs::path& from, const fs::path& to) {
  auto source = files.open(from, platform::OpenMode::read);
  if (!source) return source.error();
  auto target = files.open(to, platform::OpenMode::replace);
  if (!target) return target.error();
  if (auto copied = files.copy(*source, *target); !copied) return copied.error();
  return files.flush(*target);
}

// Copies `from` into the backup's folder as levels.tmp, checks the copy
// against `expected_sha256`, and only then renames it into place, so the
// backup path only ever names a whole, verified original. The temporary copy
// goes on every failure: a partial one on a full disk helps nothing.
Status take_verified_copy(platform::Files& files, const fs::path& from, const fs::path& backup,
                          std::string_view expected_sha256, std::string_view copy_failure) {
  const fs::path folder = backup.parent_path();
  if (auto made = files.create_folders(folder); !made) return made.error();
  const fs::path temporary = fs::path(backup).replace_extension("tmp");
  const auto fail = [&](std::string text) -> Status {
    (void)files.remove(temporary);
    return error(std::move(text));
  };
  if (auto copied = copy_and_flush(files, from, temporary); !copied) {
    return fail(fmt::format("{}{}", copy_failure, copied.error().text));
  }
  auto hash = file_sha256_hex(files, temporary);
  if (!hash) return fail(hash.error().text);
  if (*hash != expected_sha256) return fail("the copy of levels.package doesn't match the original");
  if (auto renamed = files.rename(temporary, backup); !renamed) return fail(renamed.error().text);
  return files.flush_folder(folder);
}

bool written_by_deployment(const State& record, const std::string& hash) {
  if (!record.applied) return false;
  return hash == record.applied->package_sha256 || (record.applied->replaces && hash == *record.applied->replaces);
}

}  // namespace

fs::path live_package_path(const fs::path& game_folder) { return game_folder / "data" / "levels.package"; }

fs::path backup_package_path(const fs::path& data_folder, std::string_view build_key) {
  return data_folder / "backups" / std::string(build_key) / "levels.package";
}

Result<std::string> file_sha256_hex(platform::Files& files, const fs::path& path) {
  const auto failure = [&](const Error& e) { return error(fmt::format("can't read {}: {}", path_text(path), e.text)); };
  auto file = files.open(path, platform::OpenMode::read);
  if (!file) return failure(file.error());
  std::vector<std::uint8_t> buffer(kHashPiece);
  Sha256Stream stream;
  for (;;) {
    auto got = files.read(*file, buffer);
    if (!got) return failure(got.error());
    if (*got == 0) break;
    stream.update(std::span(buffer.data(), *got));
  }
  return stream.finish_hex();
}

std::optional<Fingerprint> file_fingerprint(platform::Files& files, const fs::path& path) {
  const auto status = files.status(path);
  if (!status || status->modified_seconds < 0) return std::nullopt;
  const u128 ns = static_cast<u128>(status->modified_seconds) * 1'000'000'000u +
                  static_cast<u128>(status->modified_nanoseconds);
  return Fingerprint{status->size, ns};
}

Result<std::string> secure_original_package(platform::Files& files, const fs::path& live, const fs::path& backup,
                                            const fs::path& data_folder, std::string_view build_key,
                                            State& record) {
  const std::string key(build_key);
  const auto own = record.backups.find(key);

  // Trusted without hashing: the untouched original, as last seen.
  if (own != record.backups.end() && own->second.live && is_file(files, backup) &&
      file_fingerprint(files, live) == own->second.live) {
    return own->second.sha256;
  }

  auto hash = file_sha256_hex(files, live);
  if (!hash) return hash.error();

  if (written_by_deployment(record, *hash)) {
    const std::string applied_build = record.applied->build;
    const fs::path old_backup = backup_package_path(data_folder, applied_build);
    if (!is_file(files, old_backup)) return error(std::string(kCopyMissingMessage));
    if (applied_build == key) return *hash;
    // The game's executable changed while the package is still ours. Every
    // later package of this build is built from the copy, so it is checked
    // against the old build's record before it is trusted.
    const auto recorded = record.backups.find(applied_build);
    if (recorded == record.backups.end()) return error("the original levels.package wasn't recorded");
    const Backup carried = recorded->second;
    if (auto copied = take_verified_copy(files, old_backup, backup, carried.sha256,
                                         "can't copy the original levels.package: ");
        !copied) {
      return copied.error();
    }
    record.backups[key] = carried;
    return *hash;
  }

  if (own != record.backups.end() && is_file(files, backup) && *hash == own->second.sha256) {
    own->second.live = file_fingerprint(files, live);
    return *hash;
  }

  auto index = read_package_index(live);
  if (!index) return index.error();
  for (const auto& entry : index->entries) {
    if (is_custom_entry(entry.name)) return error(std::string(kUnaccountedMessage));
  }

  if (auto copied = take_verified_copy(files, live, backup, *hash, "can't copy levels.package: "); !copied) {
    return copied.error();
  }
  record.backups[key] = Backup{*hash, file_fingerprint(files, live)};
  return *hash;
}

}  // namespace tessaloom::game::deploy
