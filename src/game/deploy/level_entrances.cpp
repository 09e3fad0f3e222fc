/*
 * Reads the overworld's entities, picks one entrance as a template and appends a reworked copy of
 * it for each requested level. A field table built from the schema and the file's own type
 * versions ties stored indices to field names. One pass over the records gathers the ids in use,
 * the default last seen for each entrance field, and the template. A second loop then gives each
 * level an unused id, its name and its place, and append_entities writes the batch. An error at
 * any step ends the call without returning bytes.
 */
#include "game/deploy/level_entrances.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "game/conversion/removal_filters.h"
#include "game/entities/decoded_entities.h"
#include "game/entities/entity_fields.h"

namespace tessaloom::game::deploy {
namespace {

constexpr std::string_view kEntryType = "Level_Entry";

// Bits 13 to 15 of a stored index take no part in naming the field.
std::uint16_t field_key(std::uint16_t index) { return index & (kOwnMemberBit | kMemberPositionMask); }

// Stands in when no entrance in the file stores the field, so there is no default to copy. Float
// kinds need 0.0 and not integer 0, so that the default has the same form as the float values it
// is compared with.
PropertyValue zero_default(const ValueKind& kind) {
  if (std::holds_alternative<kind::Str>(kind.value)) return str_value("");
  const NumberKind* number = nullptr;
  if (const auto* num = std::get_if<kind::Num>(&kind.value)) number = &num->number;
  if (const auto* en = std::get_if<kind::Enum>(&kind.value)) number = &en->number;
  if (number && number_kind_is_float(*number)) return float_value(0.0);
  return int_value(0);
}

}  // namespace

// The two halves run in opposite directions: slot 6 gives 80 - 6 = 74, the far left, while slot 7
// gives 74 + 7 = 81, the first place on the right. No slot yields 80.
std::optional<double> entrance_column(std::uint8_t slot) {
  if (slot >= 1 && slot <= 6) return 80.0 - slot;
  if (slot >= 7 && slot <= 12) return 74.0 + slot;
  return std::nullopt;
}

Result<std::vector<std::uint8_t>> copy_level_entrance(std::span<const std::uint8_t> overworld,
                                                      const EntitySchema& schema, std::span<const NewName> levels) {
  auto file = parse_entities(overworld);
  if (!file) return file.error();
  const TypeVersions versions = type_versions(file->types);
  const auto listed = versions.find(std::string(kEntryType));
  auto table =
      entity_field_table(schema, kEntryType, listed != versions.end(), listed != versions.end() ? listed->second : 0);
  if (!table) return table.error();
  const FieldNames names = invert(*table);

  std::unordered_map<std::uint16_t, PropertyValue> defaults;
  std::optional<DecodedEntity> heroes1_1;
  std::optional<DecodedEntity> fallback;
  std::unordered_set<std::uint32_t> ids;
  for (const EntityRecord& record : file->records) {
    // Ids of every type are gathered, before the type check skips other records, so a new entrance
    // can't take the id of an unrelated entity.
    ids.insert(record.id);
    if (entity_record_type_name(*file, record) != kEntryType) continue;
    DecodedEntity entity = decode_entity(schema, overworld, *file, record);
    bool locked = false;
    bool opens_first = false;
    for (const EntityField& f : entity.fields) {
      const auto* field = std::get_if<DecodedField>(&f);
      if (!field) continue;  // an undecoded tail names no field
      const std::uint16_t key = field_key(field->index);
      // Defaults come from every entrance, not just the template, and a later record replaces an
      // earlier one: size defaults of 1 and then 0.75 leave 0.75.
      defaults.insert_or_assign(key, copy_property_value(field->default_value));
      const auto name = names.find(key);
      if (name == names.end()) continue;
      // The field's presence alone marks the entrance as locked; its value isn't looked at.
      if (name->second == "unlocked_by_id") locked = true;
      if (name->second == "level_name") {
        const auto* text = std::get_if<std::string>(&field->value.value);
        opens_first = text && *text == "heroes1_1";
      }
    }
    // Copied and not moved, because the next line may still take the same entity as the fallback.
    // There the first unlocked entrance wins.
    if (opens_first) heroes1_1 = entity;  // the last one wins
    if (!locked && !fallback) fallback = std::move(entity);
  }
  const std::optional<DecodedEntity>& chosen = heroes1_1 ? heroes1_1 : fallback;
  if (!chosen) return error("the overworld has no level entrance to copy");

  std::vector<DecodedField> kept;
  for (const EntityField& f : chosen->fields) {
    const auto* field = std::get_if<DecodedField>(&f);
    if (!field) continue;
    if (auto copy = keep_copied_field(*field, names)) kept.push_back(std::move(*copy));
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const DecodedField& a, const DecodedField& b) { return a.index < b.index; });

  std::vector<DecodedEntity> entrances;
  // Lives outside the loop so the search goes on from the last id. With 815267840 taken, two
  // levels get 815267841 and 815267842.
  std::uint32_t candidate = kFirstEntranceId;
  for (const NewName& level : levels) {
    const auto x = entrance_column(level.slot);
    if (!x) return error(fmt::format("there's no slot {}", level.slot));
    while (ids.count(candidate)) ++candidate;
    const std::uint32_t id = candidate;
    ids.insert(id);

    std::vector<DecodedField> fields;
    for (const DecodedField& field : kept)
      fields.push_back(
          DecodedField{field.index, copy_property_value(field.default_value), copy_property_value(field.value)});
    std::vector<std::pair<std::string, PropertyValue>> sets;
    // Style and size are set only if this game's type has them. The names added below are
    // required, and a missing one fails the whole call.
    if (table->count("style")) sets.emplace_back("style", int_value(2));
    if (table->count("size")) sets.emplace_back("size", float_value(0.75));
    sets.emplace_back("level_name", str_value(level.name));
    sets.emplace_back("position.x", float_value(*x));
    sets.emplace_back("visual_position.x", float_value(*x));
    sets.emplace_back("position.y", float_value(kEntranceRow));
    sets.emplace_back("visual_position.y", float_value(kEntranceRow));
    for (auto& [name, value] : sets) {
      const auto slot = table->find(name);
      if (slot == table->end()) return error(fmt::format("Level_Entry has no {}", name));
      const std::uint16_t key = field_key(slot->second.index);
      const auto remembered = defaults.find(key);
      PropertyValue default_value =
          remembered != defaults.end() ? copy_property_value(remembered->second) : zero_default(slot->second.kind);
      // The template's field goes before the comparison below; otherwise a new value equal to the
      // default would leave the template's old value in force. Masked keys match even if bits 13
      // to 15 differ.
      std::erase_if(fields, [&](const DecodedField& f) { return field_key(f.index) == key; });
      if (name != "level_name" && value == default_value) continue;
      fields.push_back(DecodedField{slot->second.index, std::move(default_value), std::move(value)});
    }
    // The new values were added at the end in the order of sets, so the fields must be put back in
    // index order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const DecodedField& a, const DecodedField& b) { return a.index < b.index; });

    DecodedEntity entrance;
    entrance.type_name = std::string(kEntryType);
    entrance.id = id;
    for (DecodedField& field : fields) entrance.fields.emplace_back(std::move(field));
    entrances.push_back(std::move(entrance));
  }
  return append_entities(schema, overworld, entrances);
}

}  // namespace tessaloom::game::deploy
