#include "game/entities/game_entity.h"

#include <fmt/format.h>

#include <unordered_map>

#include "game/entities/entity_fields.h"

namespace tessaloom::game {

Result<std::vector<GameEntity>> read_entities_file(const EntitySchema& schema, const DecodedEntities& document) {
  const TypeVersions versions = type_versions(document.types);
  // Built once per type within this call, not once per entity.
  std::unordered_map<std::string, FieldNames> tables;

  std::vector<GameEntity> result;
  result.reserve(document.entities.size());
  for (const auto& entity : document.entities) {
    auto known = tables.find(entity.type_name);
    if (known == tables.end()) {
      const auto listed = versions.find(entity.type_name);
      auto table = entity_field_table(schema, entity.type_name, listed != versions.end(),
                                      listed != versions.end() ? listed->second : 0);
      if (!table) return table.error();
      known = tables.emplace(entity.type_name, invert(*table)).first;
    }
    const FieldNames& names = known->second;

    GameEntity game_entity;
    game_entity.type_name = entity.type_name;
    game_entity.id = entity.id;
    for (const auto& field : entity.fields) {
      const auto* decoded = std::get_if<DecodedField>(&field);
      if (decoded == nullptr) return error(fmt::format("{} {}: data that can't be read", entity.type_name, entity.id));
      const auto name = names.find(decoded->index);
      if (name == names.end()) return error(fmt::format("{}: unknown field {:#x}", entity.type_name, decoded->index));
      game_entity.properties.insert_or_assign(name->second, copy_property_value(decoded->value));
      if (!is_zero(decoded->default_value))
        game_entity.defaults.insert_or_assign(name->second, copy_property_value(decoded->default_value));
    }
    result.push_back(std::move(game_entity));
  }
  return result;
}

const PropertyValue* entity_property(const GameEntity& entity, std::string_view name) {
  const auto it = entity.properties.find(std::string(name));
  return it == entity.properties.end() ? nullptr : &it->second;
}

Int128 entity_property_int(const GameEntity& entity, std::string_view name) {
  const PropertyValue* value = entity_property(entity, name);
  if (value == nullptr) return 0;
  const auto* integer = std::get_if<Int128>(&value->value);
  return integer ? *integer : 0;
}

}  // namespace tessaloom::game
