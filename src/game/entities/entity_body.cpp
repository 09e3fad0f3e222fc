#include "game/entities/entity_body.h"

#include <fmt/format.h>

#include "common/little_endian.h"

namespace tessaloom::game {

DecodedEntity decode_entity_body(const EntitySchema& schema, EntityTypeName type_name, std::uint32_t id,
                                 std::span<const std::uint8_t> body, const TypeVersions& versions,
                                 ValueBudget& budget) {
  DecodedEntity entity;
  entity.type_name = std::move(type_name);
  entity.id = id;
  const FieldResolver resolver = field_resolver(schema, entity.type_name, versions);
  const std::size_t len = body.size();

  std::size_t h = 0;
  while (h < len) {
    // Each test that fails leaves the rest of the body, from this field's
    // first byte, undecoded.
    if (len - h < 2) break;
    const std::uint16_t index = load_u16_le(body.data() + h);
    const ValueKind* kind = resolver.kind_of(index);
    if (kind == nullptr) break;
    const std::uint64_t budget_before = budget.left;
    auto default_value = decode_value(body, h + 2, *kind, budget);
    auto value = default_value ? decode_value(body, default_value->next, *kind, budget) : std::nullopt;
    if (!value || (value->next < len && body[value->next] != kFieldSeparator)) {
      budget.left = budget_before;  // a field kept undecoded holds no values
      break;
    }
    const std::size_t j = value->next;

    entity.fields.emplace_back(DecodedField{index, std::move(default_value->value), std::move(value->value)});
    if (j < len && j + 1 == len) {
      entity.trailing_separator = true;
      return entity;
    }
    h = j < len ? j + 1 : j;
  }
  if (h < len) entity.fields.emplace_back(UndecodedField{std::vector<std::uint8_t>(body.begin() + h, body.end())});
  return entity;
}

DecodedEntity decode_entity_body(const EntitySchema& schema, EntityTypeName type_name, std::uint32_t id,
                                 std::span<const std::uint8_t> body, const TypeVersions& versions) {
  ValueBudget budget = value_budget(body.size());
  return decode_entity_body(schema, std::move(type_name), id, body, versions, budget);
}

Result<std::vector<std::uint8_t>> encode_entity_body(const EntitySchema& schema, const DecodedEntity& entity,
                                                     const TypeVersions& versions) {
  const FieldResolver resolver = field_resolver(schema, entity.type_name, versions);
  std::vector<std::uint8_t> out;
  bool first = true;
  for (const auto& field : entity.fields) {
    if (!first) out.push_back(kFieldSeparator);
    first = false;
    if (const auto* undecoded = std::get_if<UndecodedField>(&field)) {
      out.insert(out.end(), undecoded->bytes.begin(), undecoded->bytes.end());
      continue;
    }
    const auto& decoded = std::get<DecodedField>(field);
    const ValueKind* kind = resolver.kind_of(decoded.index);
    if (kind == nullptr) return error(fmt::format("{}: unknown field {:#x}", entity.type_name, decoded.index));
    append_u16_le(out, decoded.index);
    if (auto s = encode_value(out, decoded.default_value, *kind); !s) return s.error();
    if (auto s = encode_value(out, decoded.value, *kind); !s) return s.error();
  }
  if (entity.trailing_separator) out.push_back(kFieldSeparator);
  return out;
}

}  // namespace tessaloom::game
