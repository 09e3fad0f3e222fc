/*
 * Puts a chosen look on an entity: the mesh and tint components go into its properties, and the
 * deprecated bounds fields leave both its properties and its defaults.
 */
#include "game/objects/object_looks.h"

#include <string>

#include "game/conversion/field_writers.h"
#include "game/conversion/removal_filters.h"

namespace tessaloom::game {

void object_look_components(const ObjectLook& look, GameEntity& entity) {
  entity.properties.insert_or_assign("mesh", str_value(std::string(look.mesh)));
  const std::pair<std::string_view, const std::optional<LookTint>*> tints[2] = {{"tint_color_a", &look.primary},
                                                                                 {"tint_color_b", &look.secondary}};
  static constexpr char kLetters[4] = {'x', 'y', 'z', 'w'};
  for (const auto& [prefix, tint] : tints) {
    for (std::size_t i = 0; i < 4; ++i) {
      std::string name = std::string(prefix) + '.' + kLetters[i];
      // An absent tint counts as four absent components, so no part of an earlier tint stays
      // behind.
      if (!*tint || !(**tint)[i]) {
        erase_field(entity, name);
        continue;
      }
      // Asked before the write below; a default already there keeps its value.
      const bool had_default = has_default(entity, name);
      entity.properties.insert_or_assign(name, float_value(*(**tint)[i]));
      if (!had_default) set_default(entity, name, float_value(1.0));
    }
  }
  while (next_deprecated_bounds_property(entity.properties)) {
  }
  while (next_deprecated_bounds_property(entity.defaults)) {
  }
}

}  // namespace tessaloom::game
