/*
 * Builds new entities from template entities and gives each one its id. new_entity and
 * add_named_entity differ only in where they look for the template and in what a missing one
 * means; both hand the template they find to copy_template_entity. That function takes an id,
 * filters the fields, writes the new position and appends the result to the builder. The builder's
 * counter and entity list are the shared state, and ids follow the order of the calls. Results are
 * indexes into that list, because a reference into it could dangle once a later append makes the
 * vector grow.
 */
#include "game/conversion/entity_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>

#include "game/conversion/field_writers.h"

namespace tessaloom::game {

namespace {

struct DropList {
  std::string_view type_name;
  std::span<const std::string_view> fields;
};

constexpr std::array<std::string_view, 8> kGuyDrops = {
    "initial_bark",        "initial_bark_delay",  "initial_bark_countdown", "win_bark",
    "pre_move_position.x", "pre_move_position.y", "pre_move_position.z",    "silhouette_intensity"};
constexpr std::array<std::string_view, 1> kGemDrops = {"attached_to_entity_id"};
constexpr std::array<std::string_view, 4> kDoorDrops = {"target_level", "target_link", "switch_to_level_set",
                                                        "group_id"};
constexpr std::array<std::string_view, 1> kSpawnerDrops = {"transmute_spawner_source_id"};
constexpr std::array<std::string_view, 2> kTreeDrops = {"group_id", "transmute_spawner_source_id"};
constexpr std::array<std::string_view, 2> kGateDrops = {"group_id", "existence_group"};
constexpr std::array<std::string_view, 4> kSettingsDrops = {"sound_level_name", "special_level", "grid.corner.x",
                                                            "grid.corner.y"};
constexpr std::array<std::string_view, 2> kOceanDrops = {"grid.corner.x", "grid.corner.y"};
constexpr std::array<std::string_view, 1> kCameraDrops = {"entity_name"};

// One row per entity type, matched by exact name. Types with the same fields to lose share an
// array, as Rock, Mirror and Monster do. The spans view constexpr arrays of static lifetime, so
// they stay valid wherever they are passed.
constexpr std::array<DropList, 12> kDropLists = {{
    {"Guy", kGuyDrops},
    {"Gem", kGemDrops},
    {"Door", kDoorDrops},
    {"Rock", kSpawnerDrops},
    {"Mirror", kSpawnerDrops},
    {"Monster", kSpawnerDrops},
    {"Tree", kTreeDrops},
    {"Gate", kGateDrops},
    {"Switch", kGateDrops},
    {"Settings", kSettingsDrops},
    {"Ocean_Map", kOceanDrops},
    {"Camera_Control", kCameraDrops},
}};

std::span<const std::string_view> drop_list(std::string_view type_name) {
  for (const auto& list : kDropLists)
    if (list.type_name == type_name) return list.fields;
  // A type without a row gets an empty span, so only the filters common to all types apply to it.
  return {};
}

// "{prefix}x", "{prefix}y" or "{prefix}z" exactly.
bool is_component(std::string_view field, std::string_view prefix) {
  // The length test comes first, so back() is never reached with an empty name. It also turns away
  // "visual_position.xy", and starts_with turns away "pre_move_position.x", which is why Guy has
  // to list that one by name.
  return field.size() == prefix.size() + 1 && field.starts_with(prefix) &&
         (field.back() == 'x' || field.back() == 'y' || field.back() == 'z');
}

// Whole names are compared, so "orientation.q" and "theta_speed" are ordinary fields and survive.
bool is_orientation_field(std::string_view field) {
  return field == "orientation.x" || field == "orientation.y" || field == "orientation.z" ||
         field == "orientation.w" || field == "theta_target" || field == "theta_current";
}

}  // namespace

Result<std::uint32_t> next_entity_id(EntityBuilder& builder) {
  // Tested before the counter moves, so a refused call leaves it at the limit and later calls are
  // refused too. With a limit of 2, counters 1 and 2 are given out and the third call fails.
  if (builder.id_counter >= builder.id_limit) return error(fmt::format("more than {} entities", builder.id_limit));
  ++builder.id_counter;
  // The base's low 20 bits are clear, so up to 0xFFFFF the OR works like an addition: counter 1
  // gives 0x30900001.
  return kEntityIdBase | builder.id_counter;
}

bool keep_template_field(std::string_view type_name, std::string_view field, bool keep_orientation) {
  const auto drops = drop_list(type_name);
  if (std::find(drops.begin(), drops.end(), field) != drops.end()) return false;
  if (is_component(field, "position.") || is_component(field, "visual_position.") ||
      is_component(field, "XXX_Deprecated_bounding_center."))
    return false;
  return keep_orientation || !is_orientation_field(field);
}

Result<std::size_t> copy_template_entity(EntityBuilder& builder, const GameEntity& source, double x, double y,
                                         double z, bool keep_orientation) {
  // Taken before anything is built, so running out of ids leaves the entity list as it was.
  auto id = next_entity_id(builder);
  if (!id) return id.error();
  GameEntity entity;
  entity.type_name = source.type_name;
  entity.id = *id;
  // Both maps are walked in name order, so each entry goes in at the end.
  for (const auto& [name, value] : source.properties)
    if (keep_template_field(source.type_name, name, keep_orientation))
      entity.properties.emplace_hint(entity.properties.end(), name, copy_property_value(value));
  // The filter has already removed the template's own position, so a zero coordinate leaves the
  // component absent instead of letting the template's value through.
  write_position(entity, {x, y, z});
  // Runs after both the fields and the position are in place, because it looks at what the copy
  // holds. A default whose field was dropped is dropped with it.
  for (const auto& [name, value] : source.defaults)
    if (entity.properties.contains(name))
      entity.defaults.emplace_hint(entity.defaults.end(), name, copy_property_value(value));
  builder.entities.push_back(std::move(entity));
  return builder.entities.size() - 1;
}

Result<std::size_t> new_entity(EntityBuilder& builder, std::string_view type_name, double x, double y, double z,
                               bool keep_orientation) {
  const GameEntity* source = nullptr;
  if (builder.level_templates != nullptr) {
    const auto it = builder.level_templates->find(type_name);
    if (it != builder.level_templates->end()) source = &it->second;
  }
  // Reached both when there is no template map and when the type isn't in it. No id has been taken
  // yet, so this failure leaves the counter alone, unlike a miss in add_named_entity.
  if (source == nullptr) return error(fmt::format("no {} template to build from", type_name));
  return copy_template_entity(builder, *source, x, y, z, keep_orientation);
}

Result<std::optional<std::size_t>> add_named_entity(EntityBuilder& builder, std::string_view type_name, double x,
                                                    double y, double z, bool keep_orientation) {
  // Exactly one map is searched; a type missing from the named templates is not looked up in the
  // level's.
  const EntityTemplates* templates = builder.use_named_templates ? builder.named_templates : builder.level_templates;
  if (templates != nullptr) {
    const auto it = templates->find(type_name);
    if (it != templates->end()) {
      auto index = copy_template_entity(builder, it->second, x, y, z, keep_orientation);
      if (!index) return index.error();
      return std::optional<std::size_t>(*index);
    }
  }
  auto id = next_entity_id(builder);
  if (!id) return id.error();
  // A success that holds no index. Callers have to check the Result for an error first and then
  // the optional for an entity.
  return std::optional<std::size_t>();
}

}  // namespace tessaloom::game
