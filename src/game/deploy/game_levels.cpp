/*
 * Reads levels out of a package index: entries are fetched as bytes, decoded with the schema and,
 * for a whole level, resolved into entities. A failure to get the entities is an error, but a
 * failure to get the manifest isn't. read_template_header decodes a full entry as well, then keeps
 * all but its entities.
 */
#include "game/deploy/game_levels.h"

#include <fmt/format.h>

#include "common/utf8_lossy.h"
#include "game/deploy/level_files.h"
#include "platform/vdf.h"

namespace tessaloom::game::deploy {

LevelManifest parse_level_manifest(std::span<const std::uint8_t> bytes) {
  LevelManifest manifest;
  const std::string text = utf8_lossy(bytes);
  // Points at the list being filled; null outside the two known sections, so an unknown header
  // also ends the section before it.
  std::vector<std::string>* section = nullptr;
  for (const std::string_view raw : platform::split_lines(text)) {
    const std::string_view line = platform::trim_unicode_space(raw);
    if (line.starts_with(";;;;;")) {
      const std::string_view name = platform::trim_unicode_space(line.substr(5));
      section = name == "textures" ? &manifest.textures : name == "meshes" ? &manifest.meshes : nullptr;
      continue;
    }
    if (line.empty() || line.starts_with('[')) continue;
    // `line` is a view into `text`, which dies with this function, so the list needs its own
    // string.
    if (section) section->emplace_back(line);
  }
  return manifest;
}

Result<GameLevel> read_game_level(const EntitySchema& schema, const PackageIndex& original, std::string_view name) {
  const auto fail = [&](const Error& e) { return error(fmt::format("can't read the game's {}: {}", name, e.text)); };
  auto bytes = read_package_entry(original, level_entities_path(name));
  if (!bytes) return fail(bytes.error());
  auto document = read_entities(schema, *bytes);
  if (!document) return fail(document.error());
  auto entities = read_entities_file(schema, std::move(*document));
  if (!entities) return fail(entities.error());

  GameLevel level;
  level.entities = std::move(*entities);
  if (auto manifest_bytes = read_package_entry(original, level_manifest_path(name))) {
    LevelManifest manifest = parse_level_manifest(*manifest_bytes);
    level.textures = std::move(manifest.textures);
    level.meshes = std::move(manifest.meshes);
  }
  return level;
}

Result<DecodedEntities> read_template_header(const EntitySchema& schema, const PackageIndex& original) {
  const PackageEntry* smallest = nullptr;
  for (const PackageEntry& entry : original.entries) {
    if (!entry.name.ends_with(".entities")) continue;
    // The comparisons are strict, so of two entries equal in size and name the earlier stays.
    if (!smallest || entry.size < smallest->size || (entry.size == smallest->size && entry.name < smallest->name))
      smallest = &entry;
  }
  if (!smallest) return error("the game has no levels");
  auto bytes = read_package_entry(original, smallest->name);
  // The choice rests on size and name alone: if this entry can't be read or decoded, the next
  // smallest isn't tried.
  if (!bytes) return bytes.error();
  auto document = read_entities(schema, *bytes);
  if (!document) return document.error();
  document->entities.clear();
  return std::move(*document);
}

}  // namespace tessaloom::game::deploy
