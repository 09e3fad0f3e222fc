/*
 * Assembles a build context from literals. Level templates and named templates are made by two
 * helpers, and object templates are derived from the game's own table of keys and looks. Some
 * entries overlap on purpose of comparison: the same field has different values in different
 * templates, so a value in a converted entity can be traced to its source. Goldens made with this
 * context depend on these numbers, so changing one can change their text.
 */
#include "testing/conversion_context.h"

#include <string>

#include "testing/entity_literal.h"

namespace tessaloom::testing {

namespace {

// In each set() the second argument is the value and a third, where given, its stored default:
// "ambient" holds 0.25 with default 0.5, while "special_level" holds 2 and has no default entry.
// at() fills both position and visual_position.
game::EntityTemplates level_templates() {
  game::EntityTemplates templates;
  templates.emplace("Settings", entity("Settings")
                                    .set("grid.squares_x", 40)
                                    .set("grid.corner.x", 3)
                                    .set("grid.corner.y", 4)
                                    .set("sound_level_name", "heroes1_17")
                                    .set("special_level", 2)
                                    .set("ambient", 0.25, 0.5)
                                    .at(4.0, 5.0, 6.0));
  // Look fields that the named template's replace, one it lacks, and names
  // that only look like look fields.
  templates.emplace("Camera_Control", entity("Camera_Control")
                                          .set("saturation", 0.3, 1.0)
                                          .set("saturation_boost", 0.7)
                                          .set("contrastive", 7)
                                          .set("bloom_strength", 4.0)
                                          .set("auto_exposure_min", 0.1)
                                          .set("follow_speed", 2.5)
                                          .set("orientation.x", 0.9)
                                          .at(1.0, 2.0, 3.0));
  // at() leaves out components that are 0, so this template has position.x 7 and position.z 1 but
  // no position.y, and the same for visual_position.
  templates.emplace("Fog", entity("Fog")
                               .set("height_fog_density", 0.5, 0.1)
                               .set("depth_fog_start", 3.0, 1.0)
                               .set("global_noise_scale", 2.0)
                               .set("primary_color.x", 0.2)
                               .set("secondary_color.y", 0.4)
                               .set("fog_max_distance", 90.0, 70.0)
                               .set("fogginess", 1.5)
                               .at(7.0, 0.0, 1.0));
  templates.emplace("Guy", entity("Guy")
                               .set("mesh", "HERO_Warrior_A")
                               .set("barks.count", 3)
                               .set("initial_bark", "hello")
                               .set("initial_bark_delay", 0.5)
                               .set("win_bark", "huzzah")
                               .set("pre_move_position.x", 9.0)
                               .set("silhouette_intensity", 0.3)
                               .set("tint_color_a.w", 0.5, 1.0));
  // "floor" and "wall" are two keys for one entity type, Wall_Set, so a template's key need not be
  // its type name. Their differing numbers (bits count 2 against 5, flags 4 against 8) tell which
  // of the two a value came from.
  templates.emplace("floor", entity("Wall_Set")
                                 .set("wall_data.bits.count", 2)
                                 .set("tint_color_a.x", 0.5, 1.0)
                                 .set("entity_flags", 4));
  templates.emplace("wall", entity("Wall_Set")
                                .set("wall_data.bits.count", 5)
                                .set("entity_flags", 8)
                                .set("mesh", "WALL_Invisible_A"));
  templates.emplace("Ocean_Map", entity("Ocean_Map").set("ocean_data.width", 4));
  return templates;
}

// Camera_Control is also among the level templates, with other values: saturation is 0.8 here and
// 0.3 there, follow_speed 9.0 here and 2.5 there. bloom_threshold exists only here and
// bloom_strength only there, so a merge of the two can be followed field by field.
game::EntityTemplates named_templates() {
  game::EntityTemplates templates;
  templates.emplace("Camera_Control", entity("Camera_Control")
                                          .set("saturation", 0.8, 1.0)
                                          .set("contrast", 1.25, 1.0)
                                          .set("bloom_threshold", 0.6)
                                          .set("color_filter.x", 0.9, 1.0)
                                          .set("follow_speed", 9.0));
  templates.emplace("Sun", entity("Sun").set("sun_brightness", 110000.0).set("mesh", "SKY_Sun_A"));
  // The one named template with a position; the others here set none.
  templates.emplace("Sky", entity("Sky").set("sky_strength", 2.0).at(9.0, 9.0, 9.0));
  templates.emplace("Wind", entity("Wind").set("wind_speed", 3.0));
  return templates;
}

}  // namespace

game::BuildContext conversion_context() {
  game::BuildContext context;
  context.base_textures = {"white", "default"};
  // Not in alphabetical order, so a result shows whether the names were sorted or kept as given.
  context.base_meshes = {"ZZ_Base_B", "AA_Base_A"};
  context.ocean_textures = {"Ocean_A-normal"};
  context.level_templates = level_templates();
  context.named_templates = named_templates();
  // A key for which the game has no look gets no object template.
  for (const game::TemplateKey& key : game::template_keys()) {
    const auto look = game::object_template(key.color, key.kind);
    if (!look) continue;
    auto source = entity(std::string(look->entity_type)).set("mesh", std::string(look->mesh));
    // Every other template carries the bounds fields the game no longer
    // reads, which a copy drops.
    if (context.object_templates.size() % 2 == 1) {
      // The size counts templates already added, not keys visited, so skipped keys don't disturb
      // the alternation: the first template goes without these fields, the second has them, the
      // third goes without. Which template gets them therefore depends on the order of
      // template_keys().
      source.set("XXX_Deprecated_bounding_center.x", 0.5).set("XXX_Deprecated_bounding_center.z", 0.25);
    }
    context.object_templates.emplace(key, source.build());
  }
  return context;
}

}  // namespace tessaloom::testing
