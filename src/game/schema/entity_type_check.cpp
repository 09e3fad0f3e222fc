#include "game/schema/entity_type_check.h"

#include <fmt/format.h>

namespace tessaloom::game {

Status check_entity_types(const EntitySchema& schema) {
  for (const std::string_view name : kRequiredEntityTypes) {
    // The base type sits under the empty name, so it never counts as one.
    if (!schema.types.count(std::string(name))) {
      return Error{fmt::format("this game build has no {} entity type", name)};
    }
  }
  return {};
}

}  // namespace tessaloom::game
