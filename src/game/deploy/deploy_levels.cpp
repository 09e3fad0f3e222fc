/*
 * Puts the slotted levels into the game's package and records what was done. deploy_levels first
 * makes sure the game isn't running, then secures the original package, builds the new files in
 * memory and compares their digest with the record to see whether the package has to be written
 * again. A new package goes to a temporary file, the record is saved, and only then is the file
 * renamed over the live one. The loose files and the final record follow, so a run that stops
 * partway leaves a record the next one can work from.
 */
#include "game/deploy/deploy_levels.h"

#include <fmt/format.h>

#include <map>
#include <set>

#include "common/sha256.h"
#include "game/deploy/deploy_hold.h"
#include "game/deploy/game_level_name.h"
#include "game/deploy/kept_level.h"
#include "game/deploy/original_package.h"
#include "game/package/package_writer.h"
#include "game/schema/schema_cache.h"
#include "platform/game_process.h"
#include "platform/steam_paths.h"
#include "transfer/replace_file.h"

namespace tessaloom::game::deploy {
namespace fs = std::filesystem;
namespace {

using Bytes = std::vector<std::uint8_t>;

DeployError failed(std::string text) { return Failed{std::move(text)}; }

// Low byte first whatever the machine's own order, so digests from different runs compare: 258 is
// fed as 2, 1 and six zeros.
void feed_u64(Sha256Stream& stream, std::uint64_t value) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  stream.update(std::span<const std::uint8_t>(bytes, 8));
}

// The lengths mark where name and data end. Without them "ab" with data "c" and "a" with data "bc"
// would feed the same bytes.
void feed_file(Sha256Stream& stream, const std::string& name, const Bytes& data) {
  feed_u64(stream, name.size());
  stream.update(name);
  feed_u64(stream, data.size());
  stream.update(data);
}

// Empty text passes too, so the caller has to check the length, as is_game_level_name does.
bool is_lower_hex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// 45 is 4 for the prefix, 32 hex digits, an underscore and 8 more digits. The size is tested
// first, which keeps name[36] and the substr calls in range.
bool is_game_level_name(std::string_view name) {
  return name.size() == 45 && name.starts_with("vqz_") && is_lower_hex(name.substr(4, 32)) && name[36] == '_' &&
         is_lower_hex(name.substr(37, 8));
}

std::string light_file(std::string_view name) { return fmt::format("data-common/{}.all_lightmap_data", name); }
std::string paint_file(std::string_view name) { return fmt::format("data-common/{}.all_paint_data", name); }

}  // namespace

// Between folder and ending only a whole game level name is accepted, so a name with ".." or a
// further slash is refused.
bool is_loose_file_name(std::string_view name) {
  constexpr std::string_view kFolder = "data-common/";
  if (!name.starts_with(kFolder)) return false;
  name.remove_prefix(kFolder.size());
  for (const std::string_view ending : {".all_lightmap_data", ".all_paint_data"}) {
    if (name.ends_with(ending)) return is_game_level_name(name.substr(0, name.size() - ending.size()));
  }
  return false;
}

// Build, digest and the live file's fingerprint all have to match the record. The record saved
// just before the rename has no fingerprint yet, so after a stop at that point the next run writes
// the package again.
bool applied_is_current(platform::Files& files, std::string_view build_key, std::string_view digest,
                        const fs::path& live, const std::optional<Applied>& applied) {
  if (!applied || applied->build != build_key || applied->digest != digest || !applied->package) return false;
  return file_fingerprint(files, live) == applied->package;
}

DeployResult deploy_levels(const DeployPaths& paths, std::span<const levels::SlottedLevel> slotted,
                           const SaveLevel& save, const DeployProgress& progress, const LevelSide& level_side,
                           DeploySeams seams) {
  platform::Files& files = seams.files ? *seams.files : platform::system_files();

  // Asked once, before any file is opened. A list that can't be read can't
  // rule the game out, and the package must not change under a running game.
  const auto running =
      seams.processes ? platform::game_is_running(*seams.processes) : platform::game_is_running();
  if (running == platform::GameRunning::yes) return failed("the game is running");
  if (running == platform::GameRunning::unknown) return failed(std::string(platform::kProcessesUnlisted));
  progress(0);
  wait_while_test_holds_deployment();

  const fs::path& game = paths.game_folder;
  const fs::path work = schema_work_folder(paths.data_folder);
  const auto exe_path = platform::game_executable_in(game);
  auto exe = read_game_exe(exe_path ? *exe_path : game / "gloamreach.exe");
  if (!exe) return failed(exe.error().text);
  const std::string exe_sha256 = sha256_hex(*exe);
  const std::string key = build_key(exe_sha256);
  auto schema = entity_schema_for(*exe, exe_sha256, work);
  if (!schema) return failed(schema.error().text);
  // The executable's bytes aren't needed once the schema is made; clear alone would keep their
  // memory through the package work.
  exe->clear();
  exe->shrink_to_fit();
  const DeployContext context{key, std::move(*schema)};

  State record = read_deploy_state(files, work);
  const fs::path live = live_package_path(game);
  const fs::path backup = backup_package_path(work, key);
  auto replaced = secure_original_package(files, live, backup, work, key, record);
  if (!replaced) return failed(replaced.error().text);
  // Saved before the long work, so a failure further down doesn't lose the record as it stands
  // after securing the original.
  if (auto wrote = write_deploy_state(files, work, record); !wrote) return failed(wrote.error().text);
  progress(0.1);

  // Read from the backup and not from the live package, which may hold levels of an earlier
  // deployment. Those don't come along unless they are built again or kept below.
  auto original = read_package_index(backup);
  if (!original) return failed(original.error().text);
  auto build_level = level_side.gather(context, *original);
  if (!build_level) return failed(build_level.error().text);

  // Sorted by name, so the digest doesn't depend on the order in which the levels were built.
  std::map<std::string, Bytes> built;
  const auto take_files = [&](LevelFiles level_files) {
    for (auto& [name, bytes] : level_files) built[name] = std::move(bytes);
  };
  std::vector<NewName> new_names;
  std::set<std::uint8_t> slots;
  for (const auto& level : slotted) {
    if (!slots.insert(level.slot).second) return failed(fmt::format("two levels are in slot {}", level.slot));
    const std::string name = game_level_name(level.content);
    auto files_of_level = (*build_level)(level.content, name);
    if (auto* error = std::get_if<DeployError>(&files_of_level)) return std::move(*error);
    take_files(std::get<LevelFiles>(std::move(files_of_level)));
    new_names.push_back({name, level.slot});
  }

  // With no new levels this stays empty, and the original entry goes into the package as it is.
  std::optional<Bytes> overworld;
  constexpr std::string_view kOverworld = "data-common/overworld.entities";
  if (!new_names.empty()) {
    auto bytes = read_package_entry(*original, kOverworld);
    if (!bytes) return failed(bytes.error().text);
    auto with_entrances = level_side.entrance(*bytes, context.entity_types, new_names);
    if (!with_entrances) return failed(with_entrances.error().text);
    overworld = std::move(*with_entrances);
  }

  std::optional<std::string> kept;
  // Three answers are handled: build the level again from its content, carry its present files
  // over, or keep nothing.
  auto decision = keep_current_level(live, save, new_names);
  if (!decision) return failed(decision.error().text);
  if (auto* rebuild = std::get_if<KeepRebuild>(&*decision)) {
    auto rebuilt = (*build_level)(rebuild->content, rebuild->name);
    if (auto* level_files = std::get_if<LevelFiles>(&rebuilt)) {
      take_files(std::move(*level_files));
      kept = rebuild->name;
      // Done last in this branch, because the assignment destroys the KeepRebuild that rebuild
      // points to.
      decision = KeepDecision{KeepNothing{}};
    } else {
      // A level that no longer builds keeps the files the game has now.
      decision = keep_current_level(live, SaveLevel{rebuild->name, std::nullopt}, new_names);
      if (!decision) return failed(decision.error().text);
    }
  }
  if (auto* carry = std::get_if<KeepCarry>(&*decision)) {
    take_files(std::move(carry->files));
    kept = carry->name;
  }

  Sha256Stream digest_stream;
  for (const auto& [name, bytes] : built) feed_file(digest_stream, name, bytes);
  if (overworld) feed_file(digest_stream, std::string(kOverworld), *overworld);
  const std::string digest = digest_stream.finish_hex();
  progress(0.15);

  std::map<std::string, std::string_view> loose;
  std::vector<std::string> level_names;
  for (const auto& n : new_names) level_names.push_back(n.name);
  if (kept) level_names.push_back(*kept);
  for (const auto& name : level_names) {
    loose[light_file(name)] = kLightFileBytes;
    loose[paint_file(name)] = kPaintFileBytes;
  }

  const bool unchanged = applied_is_current(files, key, digest, live, record.applied);

  // Names a damaged or edited record lists that step 12 never writes are
  // neither kept nor removed: "../x" or an absolute path would reach outside
  // the game's folder.
  std::set<std::string> recorded_loose;
  if (record.applied) {
    for (const auto& name : record.applied->added_files) {
      if (is_loose_file_name(name)) recorded_loose.insert(name);
    }
  }
  Applied applied;
  applied.build = key;
  applied.levels = level_names;
  applied.digest = digest;
  applied.package_sha256 = record.applied ? record.applied->package_sha256 : std::string();
  // The record saved before the rename lists old and new loose files together, so after a run that
  // stops halfway the next one still knows which files it may have to remove.
  std::set<std::string> union_names = recorded_loose;
  for (const auto& [name, bytes] : loose) union_names.insert(name);
  applied.added_files.assign(union_names.begin(), union_names.end());

  // levels.package becomes levels.package.vqz.tmp in the same folder, so the rename doesn't have
  // to cross to another drive.
  fs::path temporary = live;
  temporary.replace_extension("package.vqz.tmp");
  if (!unchanged) {
    std::set<std::string> names;
    for (const auto& entry : original->entries) names.insert(entry.name);
    for (const auto& [name, bytes] : built) names.insert(name);
    std::vector<PackageItem> items;
    items.reserve(names.size());
    // A built file wins over an original entry of the same name, and the overworld is swapped if
    // it was changed; the rest comes from the original.
    for (const auto& name : names) {
      if (const auto it = built.find(name); it != built.end()) {
        items.push_back({name, PackageSource::bytes(it->second)});
      } else if (name == kOverworld && overworld) {
        items.push_back({name, PackageSource::bytes(*overworld)});
      } else {
        items.push_back({name, PackageSource::from_package(*original)});
      }
    }
    const auto remove_temporary = [&] { (void)files.remove(temporary); };
    if (auto wrote = write_package(temporary, original->header, items, progress); !wrote) {
      remove_temporary();
      return failed(wrote.error().text);
    }
    auto package_sha = file_sha256_hex(files, temporary);
    if (!package_sha) {
      remove_temporary();
      return failed(package_sha.error().text);
    }
    applied.package_sha256 = *package_sha;
    applied.replaces = *replaced;
    // The record names both packages before the rename, so whichever a crash
    // leaves in place is recognised as deployment's.
    record.applied = applied;
    if (auto wrote = write_deploy_state(files, work, record); !wrote) {
      remove_temporary();
      return failed(wrote.error().text);
    }
    if (auto renamed = files.rename(temporary, live); !renamed) {
      remove_temporary();
      return failed(fmt::format("can't replace levels.package: {}", renamed.error().text));
    }
    (void)files.flush_folder(live.parent_path());
  }
  progress(0.92);
  // Left by a run that stopped between writing and renaming.
  if (unchanged) (void)files.remove(temporary);

  // On a failure here the saved record still names the file, so the next run tries again. A file
  // that is already gone is no error.
  for (const auto& name : recorded_loose) {
    if (loose.contains(name)) continue;
    const fs::path path = game / name;
    if (!files.status(path)) continue;
    if (auto removed = files.remove(path); !removed) {
      return failed(fmt::format("can't remove {}: {}", name, removed.error().text));
    }
  }
  // Runs even when the package is unchanged, which brings back a loose file that was deleted or
  // altered since.
  for (const auto& [name, bytes] : loose) {
    const fs::path path = game / name;
    if (auto made = files.create_folders(path.parent_path()); !made) return failed(made.error().text);
    if (auto wrote = transfer::replace_file(path, bytes); !wrote) {
      return failed(fmt::format("can't write {}: {}", name, wrote.error().text));
    }
  }

  // Only now does the record get the fingerprint applied_is_current asks for, and its file list
  // shrinks from the union to the files this run wrote.
  applied.package = file_fingerprint(files, live);
  applied.added_files.clear();
  for (const auto& [name, bytes] : loose) applied.added_files.push_back(name);
  record.applied = std::move(applied);
  if (auto wrote = write_deploy_state(files, work, record); !wrote) return failed(wrote.error().text);
  progress(1);
  return Deployed{unchanged};
}

}  // namespace tessaloom::game::deploy
