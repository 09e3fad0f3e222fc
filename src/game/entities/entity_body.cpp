#include "game/entities/entity_body.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/little_endian.h"

namespace tessaloom::game {

namespace {

constexpr std::size_t kFirstFieldSlots = 4;

// Makes room in `fields` for `more` fields after those it holds, taking the
// larger capacity from the budget before it is made, since while the fields
// move both the old and the new capacity are held. False, with the budget
// run out, when the budget can't hold them.
bool make_room(std::vector<EntityField>& fields, std::size_t more, ValueBudget& budget) {
  const std::size_t needed = fields.size() + more;
  const std::size_t had = fields.capacity();
  if (needed <= had) return true;
  const std::size_t slots = std::max({needed, kFirstFieldSlots, 2 * had});
  if (!take_held(budget, held_size(slots * sizeof(EntityField)))) return false;
  fields.reserve(slots);
  give_back_held(budget, held_size(had * sizeof(EntityField)));
  return true;
}

// Gives back the room that the fields don't use.
void fit(std::vector<EntityField>& fields, ValueBudget& budget) {
  const std::size_t had = fields.capacity();
  if (fields.size() == had || !take_held(budget, held_size(fields.size() * sizeof(EntityField)))) return;
  fields.shrink_to_fit();
  give_back_held(budget, held_size(had * sizeof(EntityField)));
}

}  // namespace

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
    if (!make_room(entity.fields, 1, budget)) break;
    const std::uint16_t index = load_u16_le(body.data() + h);
    const ValueKind* kind = resolver.kind_of(index);
    if (kind == nullptr) break;
    const std::uint64_t elements_before = budget.left;
    const std::uint64_t held_before = budget.bytes_left;
    auto default_value = decode_value(body, h + 2, *kind, budget);
    auto value = default_value ? decode_value(body, default_value->next, *kind, budget) : std::nullopt;
    if (!value || (value->next < len && body[value->next] != kFieldSeparator)) {
      // A field kept undecoded holds no values.
      budget.left = elements_before;
      budget.bytes_left = held_before;
      break;
    }
    const std::size_t j = value->next;

    entity.fields.emplace_back(DecodedField{index, std::move(default_value->value), std::move(value->value)});
    if (j < len && j + 1 == len) {
      entity.trailing_separator = true;
      break;
    }
    h = j < len ? j + 1 : j;
  }
  if (h < len && !entity.trailing_separator) {
    if (!make_room(entity.fields, 1, budget)) {
      // The budget has run out, and the whole file with it: the body is
      // kept as it came, in one field, rather than grow past the budget.
      give_back_held(budget, held_size(entity.fields.capacity() * sizeof(EntityField)));
      std::vector<EntityField>().swap(entity.fields);
      h = 0;
    }
    entity.fields.emplace_back(UndecodedField{std::vector<std::uint8_t>(body.begin() + h, body.end())});
  }
  fit(entity.fields, budget);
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
