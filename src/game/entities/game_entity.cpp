#include "game/entities/game_entity.h"

#include <fmt/format.h>

#include <unordered_map>
#include <utility>

#include "game/entities/entity_fields.h"

namespace tessaloom::game {

namespace {

// A map node holds its colour and three links, then the name and the value.
constexpr std::uint64_t kPropertyNode = 4 * sizeof(void*) + sizeof(std::pair<const std::string, PropertyValue>);
constexpr std::uint64_t kTableNode = 4 * sizeof(void*) + sizeof(FieldTable::value_type);
// A hashed node holds its link; its buckets grow to about twice the entries
// and are held twice while they grow.
constexpr std::uint64_t kNamesNode = sizeof(void*) + sizeof(FieldNames::value_type);
constexpr std::uint64_t kNamesBuckets = 4 * sizeof(void*);
// Each type's names, under the type's name and its hash.
using Tables = std::unordered_map<std::string, FieldNames>;
constexpr std::uint64_t kTablesNode = sizeof(void*) + sizeof(Tables::value_type) + sizeof(std::size_t);

// What a copy of the value holds beyond its own object.
std::uint64_t payload_held(const PropertyValue& v) {
  struct Payload {
    std::uint64_t operator()(const std::string& s) const { return text_held(s.size()); }
    std::uint64_t operator()(const std::vector<float>& f) const { return held_size(f.size() * sizeof(float)); }
    std::uint64_t operator()(const std::vector<std::uint8_t>& r) const { return held_size(r.size()); }
    std::uint64_t operator()(const PropertyList& list) const {
      std::uint64_t held = held_size(list.size() * sizeof(PropertyValue));
      for (const auto& element : list) held += payload_held(element);
      return held;
    }
    std::uint64_t operator()(Int128) const { return 0; }
    std::uint64_t operator()(double) const { return 0; }
    std::uint64_t operator()(bool) const { return 0; }
  };
  return std::visit(Payload{}, v.value);
}

std::uint64_t table_held(const FieldTable& table) {
  std::uint64_t held = 0;
  for (const auto& [name, slot] : table) held += held_size(kTableNode) + text_held(name.size());
  return held;
}

std::uint64_t names_held(const FieldTable& table) {
  std::uint64_t held = 0;
  for (const auto& [name, slot] : table) held += held_size(kNamesNode) + text_held(name.size()) + kNamesBuckets;
  return held;
}

// The maps of the document's entities, each value copied, or with kTake
// moved out of the document, whose entities then give up their fields as
// their maps are made.
template <bool kTake, typename Document>
Result<std::vector<GameEntity>> make_maps(const EntitySchema& schema, Document& document) {
  // The maps take what the document's file left of its budget: entities,
  // names and values are each a whole object however few bytes they took in
  // the file, so what the maps hold is bounded by the file, not by counts.
  ValueBudget budget{0, document.maps_may_hold};
  const auto cant_be_read = [](const DecodedEntity& entity) {
    return error(fmt::format("{} {}: data that can't be read", entity.type_name, entity.id));
  };
  if (!take_held(budget, type_versions_held(document.types) +
                             held_size(document.entities.size() * sizeof(GameEntity))))
    return error("data that can't be read");
  const TypeVersions versions = type_versions(document.types);
  // Built once per type within this call, not once per entity.
  Tables tables;

  std::vector<GameEntity> result;
  result.reserve(document.entities.size());
  for (auto& entity : document.entities) {
    auto known = tables.find(entity.type_name);
    if (known == tables.end()) {
      const auto listed = versions.find(entity.type_name);
      auto table = entity_field_table(schema, entity.type_name, listed != versions.end(),
                                      listed != versions.end() ? listed->second : 0);
      if (!table) return table.error();
      const std::uint64_t while_turned = table_held(*table);
      if (!take_held(budget, while_turned + names_held(*table) + held_size(kTablesNode) + kNamesBuckets +
                                 text_held(entity.type_name.str().size())))
        return cant_be_read(entity);
      known = tables.emplace(entity.type_name, invert(*table)).first;
      give_back_held(budget, while_turned);
    }
    const FieldNames& names = known->second;

    GameEntity game_entity;
    game_entity.type_name = entity.type_name;
    game_entity.id = entity.id;
    for (auto& field : entity.fields) {
      auto* decoded = std::get_if<DecodedField>(&field);
      if (decoded == nullptr) return cant_be_read(entity);
      const auto name = names.find(decoded->index);
      if (name == names.end()) return error(fmt::format("{}: unknown field {:#x}", entity.type_name, decoded->index));
      const bool has_default = !is_zero(decoded->default_value);
      // A value taken keeps what it holds; only its place in the map is new.
      const auto held = [&](const PropertyValue& v) {
        return held_size(kPropertyNode) + text_held(name->second.size()) + (kTake ? 0 : payload_held(v));
      };
      if (!take_held(budget, held(decoded->value) + (has_default ? held(decoded->default_value) : 0)))
        return cant_be_read(entity);
      if constexpr (kTake) {
        game_entity.properties.insert_or_assign(name->second, std::move(decoded->value));
        if (has_default) game_entity.defaults.insert_or_assign(name->second, std::move(decoded->default_value));
      } else {
        game_entity.properties.insert_or_assign(name->second, copy_property_value(decoded->value));
        if (has_default)
          game_entity.defaults.insert_or_assign(name->second, copy_property_value(decoded->default_value));
      }
    }
    if constexpr (kTake) {
      // What stays behind of the fields is their list and the zero defaults,
      // which hold nothing of their own.
      give_back_held(budget, held_size(entity.fields.capacity() * sizeof(EntityField)));
      std::vector<EntityField>().swap(entity.fields);
    }
    result.push_back(std::move(game_entity));
  }
  return result;
}

}  // namespace

Result<std::vector<GameEntity>> read_entities_file(const EntitySchema& schema, const DecodedEntities& document) {
  return make_maps<false>(schema, document);
}

Result<std::vector<GameEntity>> read_entities_file(const EntitySchema& schema, DecodedEntities&& document) {
  return make_maps<true>(schema, document);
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
