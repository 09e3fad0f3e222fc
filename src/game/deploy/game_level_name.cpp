/*
 * Builds a level's game name from its content and takes the level id back out of such a name.
 * game_level_name hashes the bytes of level_layout_text, so member order, commas and the output of
 * the serializers it calls are all part of the name: change one and existing levels get new names.
 * level_id_from_game_name reads just the 32 digits and leaves the hash unchecked.
 */
#include "game/deploy/game_level_name.h"

#include "common/sha256.h"
#include "levels/content_write.h"

namespace tessaloom::game::deploy {
namespace {

using levels::GameObjectKind;

bool colour_counts(const levels::ObjectKind kind) {
  return kind.is(GameObjectKind::Gate) || kind.is(GameObjectKind::InvertedGate) ||
         kind.is(GameObjectKind::Switch);
}

// One mask character per code point: UTF-8 continuation bytes add none.
std::string row_mask(std::string_view row) {
  std::string mask;
  mask.reserve(row.size());
  for (const char c : row) {
    const auto byte = static_cast<unsigned char>(c);
    // Continuation bytes have the form 10xxxxxx. For the bytes C3 A9, C3 & C0 is C0 and adds a
    // "#", while A9 & C0 is 80 and is skipped.
    if ((byte & 0xC0) == 0x80) continue;
    mask.push_back(c == ' ' ? ' ' : '#');
  }
  return mask;
}

bool holds_a_block(const levels::Slab& slab) {
  for (const auto& row : slab.rows) {
    if (row.find_first_not_of(' ') != std::string::npos) return true;
  }
  return false;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string level_layout_text(const levels::LevelContent& content) {
  std::string out = "{\"id\":";
  levels::write_json_string(out, content.id);
  out += ",\"size\":";
  levels::serialize_size(out, content.size);
  out += ',';
  levels::serialize_empty_field(out, "empty", content.empty);
  out += ",\"solid\":[";
  bool first = true;
  for (const auto& slab : content.blocks) {
    if (!holds_a_block(slab)) continue;
    levels::Slab solid{slab.top, {}};
    solid.rows.reserve(slab.rows.size());
    for (const auto& row : slab.rows) solid.rows.push_back(row_mask(row));
    // `first` turns false only when a slab is written, so blank slabs skipped at the start leave
    // no stray comma.
    if (!first) out += ',';
    first = false;
    levels::serialize_slab(out, solid);
  }
  out += "],\"objects\":[";
  first = true;
  for (const auto& object : content.objects) {
    // A copy, so that dropping the colour leaves the caller's level as it was.
    levels::LevelObject kept = object;
    if (!colour_counts(kept.kind)) kept.color.reset();
    if (!first) out += ',';
    first = false;
    levels::serialize_level_object(out, kept);
  }
  out += "]}";
  return out;
}

std::string game_level_name(const levels::LevelContent& content) {
  std::string name = "vqz_";
  // The id must be lower-case hex in groups of 8-4-4-4-12 for level_id_from_game_name to give it
  // back.
  for (const char c : content.id) {
    if (c != '-') name.push_back(c);
  }
  name += '_';
  name += sha256_hex(level_layout_text(content)).substr(0, 8);
  return name;
}

std::optional<std::string> level_id_from_game_name(std::string_view name) {
  constexpr std::string_view kPrefix = "vqz_";
  if (!name.starts_with(kPrefix) || name.size() < kPrefix.size() + 32) return std::nullopt;
  const std::string_view digits = name.substr(kPrefix.size(), 32);
  for (const char c : digits) {
    if (!is_lower_hex(c)) return std::nullopt;
  }
  std::string id;
  id.reserve(36);
  const std::size_t groups[] = {8, 4, 4, 4, 12};
  std::size_t at = 0;
  for (const std::size_t length : groups) {
    // `at` is 0 only for the first group, so a hyphen goes before each of the other four: 32
    // digits give 36 characters.
    if (at != 0) id.push_back('-');
    id.append(digits.substr(at, length));
    at += length;
  }
  return id;
}

}  // namespace tessaloom::game::deploy
