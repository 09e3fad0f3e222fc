/*
 * Turns entities whose properties are looked up by name into stored field records with an index, a
 * default and a value. merge_level_entities drives it: for each entity it finds the type's field
 * table, passes each property and its default through convert_value, or fills a missing default
 * with zero_of_kind, and sorts the result. The first failure ends the merge, so a caller never
 * gets part of a level. Number ranges are not checked here.
 */
#include "game/deploy/typed_entities.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "game/entities/entity_fields.h"

namespace tessaloom::game::deploy {
namespace {

// The storage code of a Num or Enum kind; none for the other kinds.
const NumberKind* number_storage(const ValueKind& kind) {
  if (const auto* num = std::get_if<kind::Num>(&kind.value)) return &num->number;
  if (const auto* en = std::get_if<kind::Enum>(&kind.value)) return &en->number;
  return nullptr;
}

Error mismatch(const ValueKind& kind, const PropertyValue& value) {
  return error(fmt::format("expected {}, got {}", value_kind_text(kind), property_value_text(value)));
}

}  // namespace

Result<PropertyValue> convert_value(const PropertyValue& value, const ValueKind& kind) {
  const NumberKind* storage = number_storage(kind);
  switch (variant_of(value)) {
    case PropertyVariant::Int:
      if (!storage) break;
      // Numbers convert in this direction only: Int 3 for an F32 field gives Float 3.0, while
      // Float 1.0 for a U8 field fails. A very large Int may lose digits as a double.
      if (number_kind_is_float(*storage)) return float_value(static_cast<double>(std::get<Int128>(value.value)));
      // The value is not compared with the storage's range, so Int 300 for a U8 field passes.
      return copy_property_value(value);
    case PropertyVariant::Float:
      if (storage && number_kind_is_float(*storage)) return copy_property_value(value);
      break;
    case PropertyVariant::Bool:
      if (std::holds_alternative<kind::Bool>(kind.value)) return copy_property_value(value);
      break;
    case PropertyVariant::Str:
      if (std::holds_alternative<kind::Str>(kind.value)) return copy_property_value(value);
      break;
    case PropertyVariant::Floats:
      // The count is part of the kind: three floats for a field of four fail and are neither
      // padded nor cut.
      if (const auto* floats = std::get_if<kind::Floats>(&kind.value);
          floats && floats->count == std::get<std::vector<float>>(value.value).size())
        return copy_property_value(value);
      break;
    case PropertyVariant::Raw:
      if (const auto* raw = std::get_if<kind::Raw>(&kind.value);
          raw && raw->count == std::get<std::vector<std::uint8_t>>(value.value).size())
        return copy_property_value(value);
      break;
    case PropertyVariant::List:
      if (const auto* array = std::get_if<kind::Array>(&kind.value)) {
        PropertyList converted;
        const auto& elements = std::get<PropertyList>(value.value);
        converted.reserve(elements.size());
        for (const PropertyValue& element : elements) {
          auto one = convert_value(element, *array->element);
          // An element's failure is returned as it is, so the message names the element's kind and
          // value and not the list's.
          if (!one) return one.error();
          converted.push_back(std::move(*one));
        }
        return list_value(std::move(converted));
      }
      break;
  }
  return mismatch(kind, value);
}

PropertyValue zero_of_kind(const ValueKind& kind) {
  if (const NumberKind* storage = number_storage(kind))
    return number_kind_is_float(*storage) ? float_value(0.0) : int_value(0);
  if (std::holds_alternative<kind::Bool>(kind.value)) return bool_value(false);
  if (std::holds_alternative<kind::Str>(kind.value)) return str_value("");
  if (const auto* floats = std::get_if<kind::Floats>(&kind.value))
    return floats_value(std::vector<float>(floats->count, 0.0f));
  if (const auto* raw = std::get_if<kind::Raw>(&kind.value)) return raw_value(std::vector<std::uint8_t>(raw->count, 0));
  return list_value({});
}

Result<DecodedEntities> merge_level_entities(const EntitySchema& schema, std::span<const GameEntity> entities,
                                             const DecodedEntities& template_header) {
  DecodedEntities out;
  out.header_u16 = template_header.header_u16;
  out.header_u64 = template_header.header_u64;
  out.types = template_header.types;
  out.entities.reserve(entities.size());

  // Field tables have to use the version the template lists for a type, since the output carries
  // the template's type table: with Guy listed at 4, a field that came in at 12 is unknown.
  const TypeVersions versions = type_versions(template_header.types);
  // A level holds tens of thousands of entities of a few dozen types: each
  // type's field table is built once.
  std::unordered_map<std::string, FieldTable> tables;
  std::unordered_set<std::uint32_t> seen;
  seen.reserve(entities.size());

  for (const GameEntity& entity : entities) {
    const std::string label = fmt::format("{} {}", entity.type_name, entity.id);
    // Ids must be unique over the whole level and not just within a type; a repeat is refused
    // before its type is even looked up.
    if (!seen.insert(entity.id).second) return error(fmt::format("{}: another entity has this id", label));

    const std::string& type = entity.type_name.str();
    auto table_it = tables.find(type);
    if (table_it == tables.end()) {
      const auto listed = versions.find(type);
      // An unlisted type is passed as such, and its version falls to the one in the schema.
      auto table =
          entity_field_table(schema, type, listed != versions.end(), listed != versions.end() ? listed->second : 0);
      if (!table) return table.error();
      table_it = tables.emplace(type, std::move(*table)).first;
    }
    const FieldTable& table = table_it->second;

    DecodedEntity typed;
    typed.type_name = entity.type_name;
    typed.id = entity.id;
    typed.fields.reserve(entity.properties.size());
    std::vector<DecodedField> fields;
    fields.reserve(entity.properties.size());
    for (const auto& [name, value] : entity.properties) {
      const auto slot = table.find(name);
      if (slot == table.end()) return error(fmt::format("{}: unknown field {}", label, name));
      DecodedField field;
      field.index = slot->second.index;
      if (const auto stored = entity.defaults.find(name); stored != entity.defaults.end()) {
        auto converted = convert_value(stored->second, slot->second.kind);
        if (!converted) return error(fmt::format("{} default {}: {}", label, name, converted.error().text));
        field.default_value = std::move(*converted);
      } else {
        field.default_value = zero_of_kind(slot->second.kind);
      }
      auto converted = convert_value(value, slot->second.kind);
      if (!converted) return error(fmt::format("{} {}: {}", label, name, converted.error().text));
      field.value = std::move(*converted);
      fields.push_back(std::move(field));
    }
    // The loop above looks up defaults just for names that have a value. A default without a value
    // adds no field, but its name must still exist, so a misspelt one doesn't vanish unnoticed.
    for (const auto& [name, unused] : entity.defaults) {
      if (!table.count(name)) return error(fmt::format("{}: unknown field {}", label, name));
    }
    // Properties arrive in name order, while the stored records go by index, for example 0x0001
    // before 0x1000.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const DecodedField& a, const DecodedField& b) { return a.index < b.index; });
    for (DecodedField& field : fields) typed.fields.emplace_back(std::move(field));
    out.entities.push_back(std::move(typed));
  }
  return out;
}

}  // namespace tessaloom::game::deploy
