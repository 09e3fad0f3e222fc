#include "game/schema/schema_json.h"

#include <algorithm>
#include <vector>

#include "common/json_text.h"

namespace tessaloom::game {

Json with_sorted_keys(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(value.size());
    for (const Json& item : value) items.push_back(with_sorted_keys(item));
    return out;
  }
  if (!value.is_object()) return value;
  std::vector<const Json::object_t::value_type*> entries;
  entries.reserve(value.size());
  for (const auto& entry : value.get_ref<const Json::object_t&>()) entries.push_back(&entry);
  // std::string's ordering compares bytes as unsigned char: byte order.
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  Json out = Json::object();
  auto& object = out.get_ref<Json::object_t&>();
  // The keys are already unique and sorted; appending directly avoids the
  // ordered map's linear search for each of thousands of struct names.
  object.reserve(entries.size());
  for (const auto* entry : entries) object.push_back({entry->first, with_sorted_keys(entry->second)});
  return out;
}

std::string compact_sorted_text(const Json& value) {
  // Texts in a schema are valid UTF-8 (decoded with replacement when read,
  // checked by the parser when cached); replacing keeps a stray byte from
  // throwing all the same.
  return dump_json(with_sorted_keys(value));
}

}  // namespace tessaloom::game
