// The entities of one level being built, in creation order, and the copy of
// a template entity that nearly every one of them starts as. Each creating
// operation takes the next id, 0x30900000 OR counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/entities/game_entity.h"

namespace tessaloom::game {

inline constexpr std::uint32_t kEntityIdBase = 0x30900000;
// The base has bit 20 set, so from counter 0x100000 on ids would repeat
// earlier ones (0x100001 gives the first entity's id); numbering stops here.
inline constexpr std::uint32_t kEntityCounterLimit = 0xFFFFF;

// Template entities by entity type name.
using EntityTemplates = std::map<std::string, GameEntity, std::less<>>;

struct EntityBuilder {
  std::vector<GameEntity> entities{};
  // Borrowed from the build context, which outlives the builder.
  const EntityTemplates* level_templates = nullptr;
  const EntityTemplates* named_templates = nullptr;
  std::uint32_t id_counter = 0;
  // The highest counter an entity may take; tests lower it.
  std::uint32_t id_limit = kEntityCounterLimit;
  // Sends add_named_entity to the named templates.
  bool use_named_templates = false;
};

// Advances the counter and gives the id that goes with it; refused with
// "more than {limit} entities" when the counter would pass the limit.
Result<std::uint32_t> next_entity_id(EntityBuilder& builder);

// Whether a template's field is copied into a new entity of its type: not in
// the type's drop list, no position, visual position or deprecated bounds
// component, and, unless orientation is kept, no orientation component and
// neither theta field.
bool keep_template_field(std::string_view type_name, std::string_view field, bool keep_orientation);

// Appends a filtered copy of `source` at (x, y, z), with only the defaults
// whose names the copy holds; a zero coordinate writes nothing. Gives the new
// entity's index.
Result<std::size_t> copy_template_entity(EntityBuilder& builder, const GameEntity& source, double x, double y,
                                         double z, bool keep_orientation);

// A copy of the level template for `type_name` (Wall_Set, Guy, ...). A type
// missing from the templates is an internal error: deployment refuses a run
// whose levels lack one before any level is built.
Result<std::size_t> new_entity(EntityBuilder& builder, std::string_view type_name, double x, double y, double z,
                               bool keep_orientation);

// A copy of the named (or, with the switch off, the level) template; none
// when there is no such template, though its id number is used up all the
// same, so later ids don't move.
Result<std::optional<std::size_t>> add_named_entity(EntityBuilder& builder, std::string_view type_name, double x,
                                                    double y, double z, bool keep_orientation);

}  // namespace tessaloom::game
