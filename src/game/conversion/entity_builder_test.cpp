/*
 * Checks how template copies are filtered and how ids are counted. The CopyTemplateEntity tests
 * build small templates with the entity literal helper, copy them and compare the properties and
 * defaults that arrive. The EntityIds and NewEntity tests follow the counter through successful,
 * skipped and refused creations, where the order of the calls decides the expected ids.
 */
#include "game/conversion/entity_builder.h"

#include <gtest/gtest.h>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::entity;

// The drop list of each type, and fields every copy keeps or loses whatever
// the type, on one template per type.
TEST(CopyTemplateEntity, DropsEachTypesFieldsAndOnlyThoseNames) {
  struct Case {
    std::string type;
    std::vector<std::string> dropped;
  };
  // The expected lists are spelled out again here, so a change to a drop list in the builder has
  // to be made in both places. Inanimate stands for a type that has no list.
  const std::vector<Case> cases = {
      {"Guy",
       {"initial_bark", "initial_bark_delay", "initial_bark_countdown", "win_bark", "pre_move_position.x",
        "pre_move_position.y", "pre_move_position.z", "silhouette_intensity"}},
      {"Gem", {"attached_to_entity_id"}},
      {"Door", {"target_level", "target_link", "switch_to_level_set", "group_id"}},
      {"Rock", {"transmute_spawner_source_id"}},
      {"Mirror", {"transmute_spawner_source_id"}},
      {"Monster", {"transmute_spawner_source_id"}},
      {"Tree", {"group_id", "transmute_spawner_source_id"}},
      {"Gate", {"group_id", "existence_group"}},
      {"Switch", {"group_id", "existence_group"}},
      {"Settings", {"sound_level_name", "special_level", "grid.corner.x", "grid.corner.y"}},
      {"Ocean_Map", {"grid.corner.x", "grid.corner.y"}},
      {"Camera_Control", {"entity_name"}},
      {"Inanimate", {}},
  };
  // Every name of any drop list, so each type shows it keeps the others'.
  std::vector<std::string> all_dropped;
  // Names shared by several types, such as group_id, come in more than once; the checks below just
  // repeat for them.
  for (const Case& c : cases) all_dropped.insert(all_dropped.end(), c.dropped.begin(), c.dropped.end());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The template mixes components that must go, such as position.x, with near misses that must
    // stay: position.w, visual_position.xy, the deprecated prefix without a component, and
    // pre_move_position.w.
    auto source = entity(c.type).set("mesh", "m", "d").set("position.x", 3.0).set("visual_position.z", 1.0);
    source.set("XXX_Deprecated_bounding_center.y", 2.0).set("position.w", 4.0).set("visual_position.xy", 5.0);
    source.set("XXX_Deprecated_bounding_center", 6.0).set("pre_move_position.w", 7.0);
    // Value 1 with default 2: the default is not zero, so each name has an entry in both maps and
    // its removal can be checked in both.
    for (const auto& name : all_dropped) source.set(name, 1, 2);
    EntityTemplates templates;
    templates.emplace(c.type, source.build());
    EntityBuilder builder{.level_templates = &templates};
    // With zero coordinates no position is written, so the missing position.x below shows that the
    // template's 3.0 was dropped, not merely replaced.
    auto index = new_entity(builder, c.type, 0.0, 0.0, 0.0, true);
    ASSERT_TRUE(index) << index.error().text;
    const GameEntity& copy = builder.entities[*index];
    EXPECT_EQ(copy.type_name, c.type);
    for (const auto& name : all_dropped) {
      // A name on another type's list has to survive here: group_id goes from a Door but stays on
      // a Gem.
      const bool dropped = std::find(c.dropped.begin(), c.dropped.end(), name) != c.dropped.end();
      EXPECT_EQ(copy.properties.contains(name), !dropped) << name;
      EXPECT_EQ(copy.defaults.contains(name), !dropped) << name;
    }
    // Exactly the x, y, z components of the three placement prefixes go.
    EXPECT_FALSE(copy.properties.contains("position.x"));
    EXPECT_FALSE(copy.properties.contains("visual_position.z"));
    EXPECT_FALSE(copy.properties.contains("XXX_Deprecated_bounding_center.y"));
    for (const char* kept : {"position.w", "visual_position.xy", "XXX_Deprecated_bounding_center",
                             "pre_move_position.w", "mesh"})
      EXPECT_TRUE(copy.properties.contains(kept)) << kept;
    EXPECT_EQ(copy.defaults.at("mesh"), str_value("d"));
  }
}

TEST(CopyTemplateEntity, OrientationAndThetaGoUnlessKept) {
  // Holds the six fields the flag governs and two near misses, theta_speed and orientation.q,
  // which stay either way. Only orientation.w has a default, to show what happens to defaults.
  const GameEntity source = entity("Guy")
                                .set("orientation.x", 0.1)
                                .set("orientation.y", 0.2)
                                .set("orientation.z", 0.3)
                                .set("orientation.w", 0.4, 1.0)
                                .set("theta_target", 90.0)
                                .set("theta_current", 90.0)
                                .set("theta_speed", 2.0)
                                .set("orientation.q", 1.0);
  for (const bool keep : {false, true}) {
    EntityBuilder builder;
    // The builder has no template maps; copy_template_entity works from the source it is handed
    // and needs none.
    auto index = copy_template_entity(builder, source, 0.0, 0.0, 0.0, keep);
    ASSERT_TRUE(index);
    const GameEntity& copy = builder.entities[*index];
    for (const char* name :
         {"orientation.x", "orientation.y", "orientation.z", "orientation.w", "theta_target", "theta_current"})
      EXPECT_EQ(copy.properties.contains(name), keep) << name << " keep " << keep;
    // The default follows its field: once orientation.w is filtered out, its 1.0 isn't copied
    // either.
    EXPECT_EQ(copy.defaults.contains("orientation.w"), keep);
    EXPECT_TRUE(copy.properties.contains("theta_speed"));
    EXPECT_TRUE(copy.properties.contains("orientation.q"));
  }
}

TEST(CopyTemplateEntity, WritesOnlyTheCoordinatesThatAreNotZeroAndCopiesDeep) {
  const GameEntity source = entity("Door")
                                .set("materials", testing::str_list({"a", "b"}), testing::str_list({"z"}))
                                .set("scale.x", 2.0)
                                .set_default("scale.y", 1.0);  // a default without a value isn't copied
  EntityBuilder builder;
  // x is 0.0, so neither position.x nor visual_position.x appears. The -2.5 and 4.0 each land in
  // two fields, one per prefix.
  auto index = copy_template_entity(builder, source, 0.0, -2.5, 4.0, false);
  ASSERT_TRUE(index);
  const GameEntity& copy = builder.entities[*index];
  const std::map<std::string, PropertyValue> values = {
      {"materials", testing::str_list({"a", "b"})}, {"position.y", float_value(-2.5)},
      {"position.z", float_value(4.0)},            {"scale.x", float_value(2.0)},
      {"visual_position.y", float_value(-2.5)},    {"visual_position.z", float_value(4.0)},
  };
  EXPECT_EQ(copy.properties, values);
  // Only materials had both a value and a default. scale.y had a default alone, and written
  // positions record none.
  const std::map<std::string, PropertyValue> defaults = {{"materials", testing::str_list({"z"})}};
  EXPECT_EQ(copy.defaults, defaults);
  EXPECT_EQ(copy.id, 0x30900001u);
}

// The counter runs Wind 1, Fog 2 (missing), Sky 3 from the level, Sky 4 from the named map, Wind 5
// (missing). The two Sky templates carry different meshes, so the mesh tells which map a copy came
// from.
TEST(EntityIds, CountFromOneAndANamedTemplateThatIsMissingUsesUpItsNumber) {
  EntityTemplates level;
  level.emplace("Sky", entity("Sky").set("mesh", "level"));
  level.emplace("Wind", entity("Wind"));
  EntityTemplates named;
  named.emplace("Sky", entity("Sky").set("mesh", "named"));
  EntityBuilder builder{.level_templates = &level, .named_templates = &named};

  ASSERT_TRUE(new_entity(builder, "Wind", 0, 0, 0, false));
  auto missing = add_named_entity(builder, "Fog", 0, 0, 0, false);
  // The outer test says the call didn't fail, the inner one that it made no entity.
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);
  auto from_level = add_named_entity(builder, "Sky", 0, 0, 0, false);  // the switch is off
  ASSERT_TRUE(from_level && *from_level);
  builder.use_named_templates = true;
  auto from_named = add_named_entity(builder, "Sky", 0, 0, 0, false);
  ASSERT_TRUE(from_named && *from_named);
  // Wind is a level template only.
  auto wind = add_named_entity(builder, "Wind", 0, 0, 0, false);
  ASSERT_TRUE(wind);
  // Wind exists in the level map, but with the switch on that map isn't consulted.
  EXPECT_FALSE(*wind);

  // Five numbers were used for three entities, so the ids have gaps at 2 and 5.
  ASSERT_EQ(builder.entities.size(), 3u);
  EXPECT_EQ(builder.entities[0].id, 0x30900001u);
  EXPECT_EQ(builder.entities[1].id, 0x30900003u);
  EXPECT_EQ(builder.entities[1].properties.at("mesh"), str_value("level"));
  EXPECT_EQ(builder.entities[2].id, 0x30900004u);
  EXPECT_EQ(builder.entities[2].properties.at("mesh"), str_value("named"));
  EXPECT_EQ(builder.id_counter, 5u);
}

TEST(EntityIds, StopAtTheLimitForCreationsAndSkipsAlike) {
  EntityTemplates level;
  level.emplace("Wind", entity("Wind"));
  const GameEntity piece = entity("Inanimate");
  {
    // With a limit of 2, Wind takes number 1 and the skipped Fog takes number 2, which leaves none
    // for either kind of call.
    EntityBuilder builder{.level_templates = &level, .id_limit = 2};
    ASSERT_TRUE(new_entity(builder, "Wind", 0, 0, 0, false));
    ASSERT_TRUE(add_named_entity(builder, "Fog", 0, 0, 0, false));
    auto refused = new_entity(builder, "Wind", 0, 0, 0, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "more than 2 entities");
    auto skip = add_named_entity(builder, "Fog", 0, 0, 0, false);
    ASSERT_FALSE(skip);
    EXPECT_EQ(skip.error().text, "more than 2 entities");
    // Neither refused call changed anything: the one entity is still the first Wind, and the
    // counter rests at the limit.
    EXPECT_EQ(builder.entities.size(), 1u);
    EXPECT_EQ(builder.id_counter, 2u);
  }
  {
    // The real limit: the counter reaches 0xFFFFF, whose id stays below the
    // base's repeat, and goes no further.
    EntityBuilder builder{.level_templates = &level, .id_counter = kEntityCounterLimit - 1};
    // The counter starts at 0xFFFFE, so this creation takes 0xFFFFF, the last number allowed. The
    // next is refused with the limit in decimal, 1048575.
    auto last = new_entity(builder, "Wind", 0, 0, 0, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(builder.entities[*last].id, 0x309FFFFFu);
    auto next = new_entity(builder, "Wind", 0, 0, 0, false);
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error().text, "more than 1048575 entities");
  }
}

TEST(NewEntity, ATypeWithoutATemplateIsRefusedWithoutUsingANumber) {
  EntityTemplates level;
  EntityBuilder builder{.level_templates = &level};
  // The map is present but empty, so the lookup fails before an id is requested and the counter
  // stays at 0.
  auto index = new_entity(builder, "Wall_Set", 0, 0, 0, false);
  ASSERT_FALSE(index);
  EXPECT_EQ(index.error().text, "no Wall_Set template to build from");
  EXPECT_EQ(builder.id_counter, 0u);
}

}  // namespace
}  // namespace tessaloom::game
