/*
 * Checks the template table, the lists derived from it and the matching of entities, by comparing
 * them with expectations written out by hand. The key test fixes the kinds' order and allowed
 * colours, the level test the order of first use, and the row test each kind's type, level, mesh
 * and textures. The matching tests build small entities with the entity literal and run them
 * through entity_matches_template, many of them one property away from a match. The last two call
 * the flavour and tint tests directly, which also reaches kinds without colours.
 */
#include "game/objects/object_templates.h"

#include <gtest/gtest.h>

#include <list>

#include "testing/entity_literal.h"

namespace tessaloom::game {
namespace {

using levels::GameObjectKind;
using levels::ObjectColor;
using tessaloom::testing::entity;
using K = GameObjectKind;
using C = ObjectColor;
using Texts = std::vector<std::string_view>;

// A span has no `==`, so the textures are copied into a vector that EXPECT_EQ can compare and
// print.
std::vector<std::string_view> textures_of(const ObjectTemplate& t) { return {t.textures.begin(), t.textures.end()}; }

// Written out in full instead of computed from the colour rules, so a change to a kind's allowed
// colours or their order shows up here. The sum is 28 for doors, boulders, crystals and bushes, 1
// for the lily pad, 8 for skip-stones, 7 for the single kinds, 12 for switches and gates and 2 for
// the last gates: 58.
TEST(TemplateKeys, ListEveryKindInReadingOrderWithItsColours) {
  const auto keys = template_keys();
  // Must be the fatal form: `front()` below is undefined on an empty vector.
  ASSERT_EQ(keys.size(), 58u);
  EXPECT_EQ(keys.front(), (TemplateKey{C::Gold, K::Door}));
  std::vector<TemplateKey> expected;
  for (C c : {C::Gold, C::Orange, C::Yellow, C::Lime, C::Green, C::Cyan, C::Blue, C::Magenta})
    expected.push_back({c, K::Door});
  for (C c : {C::Brown, C::Grey, C::Orange, C::Green, C::Cyan, C::Blue, C::Purple, C::Magenta})
    expected.push_back({c, K::Boulder});
  for (C c : {C::Rose, C::Red, C::Orange, C::Green, C::Cyan, C::Blue, C::Purple, C::Magenta})
    expected.push_back({c, K::Crystal});
  for (C c : {C::Green, C::Lime, C::Cyan, C::Blue}) expected.push_back({c, K::Bush});
  expected.push_back({std::nullopt, K::LilyPad});
  for (C c : {C::Magenta, C::Grey, C::Brown, C::Orange, C::Yellow, C::Cyan, C::Blue, C::Purple})
    expected.push_back({c, K::SkipStone});
  for (K k : {K::CrystalSkipStone, K::MagicMirror, K::PlainMirror, K::Goblin, K::Dragon, K::Gem, K::GemSlot})
    expected.push_back({std::nullopt, k});
  // Each kind runs through its four colours before the next begins, and the switch comes ahead of
  // both gates. Green leads, which makes it the default colour for all three.
  for (K k : {K::Switch, K::Gate, K::InvertedGate})
    for (C c : {C::Green, C::Blue, C::Purple, C::Orange}) expected.push_back({c, k});
  expected.push_back({std::nullopt, K::MonsterGate});
  expected.push_back({std::nullopt, K::GemGate});
  EXPECT_EQ(keys, expected);
}

// The first eight levels follow the door colours in their allowed order, from gold in "sender" to
// magenta in "mirror_prelude_v2_fix". Later kinds add a level only if it is new: the dragon's
// "mosh_pit_small" is already there from the crystal, so it isn't listed again.
TEST(TemplateLevels, NameEachLevelOnceInOrderOfFirstUse) {
  const std::vector<std::string_view> expected = {
      "sender",         "mirror_21",        "blind_spot_v2",     "square_dance",          "one_bird_two_stones",
      "catching_up_v0", "sky_double_intro0", "mirror_prelude_v2_fix", "lily_two_cyan",  "mosh_pit_small",
      "heroes3_15_v4",  "3d_intro_skipping", "free_ride",         "orange_skip_place_v3", "across_the_fence_old",
      "wrapping_mirror0", "double_sided_skip", "torus_mirrors",   "river_rotate_beams_gr"};
  EXPECT_EQ(template_levels(), expected);
  int sender = 0;
  // Counts keys, not levels; the bool adds 0 or 1. The result is dereferenced without a check
  // because template_keys gives only keys with a template.
  for (const auto& key : template_keys()) sender += object_template(key.color, key.kind)->level == "sender";
  EXPECT_EQ(sender, 5);  // gold door, magic mirror, goblin, gem, gem slot
}

// Compares rows field by field with literal texts, not with the table's own constants. Some rows
// use a colour the kind doesn't allow, such as purple and rose doors, or none where colours exist,
// since object_template answers those too.
TEST(ObjectTemplate, EveryRow) {
  const Texts door = {"Crystal_POM_Test_A",
                      "Crystal_Properties_Map",
                      "Stone_Trim_Water_A-diffuse",
                      "Stone_Trim_Water_A-normal",
                      "Stone_Water_Trim_A-mask",
                      "Stone_Water_Trim_A_Dirty-diffuse",
                      "World_Merge_FX_Detail_A-diffuse",
                      "World_Merge_FX_Detail_B-diffuse",
                      "World_Merge_FX_Opacity_A-mask",
                      "default-normal"};
  const Texts gate = {"Gradient_Radial", "default-normal"};
  const Texts trim = {"Stone_Trim_Water_A-diffuse", "Stone_Trim_Water_A-normal", "Stone_Water_Trim_A-mask",
                      "Stone_Water_Trim_A_Dirty-diffuse"};
  // Builds a switch's seven textures from the letter of its texture set, which for blue and orange
  // isn't the letter of the mesh: the blue row pairs mesh B with button("A"), the orange one mesh
  // A with button("B").
  const auto button = [&](std::string_view letter) {
    // `t` holds only views, so the strings must outlive the call, hence static, and must not move.
    // A list leaves its elements in place as it grows; a vector would relocate them, and short
    // strings kept inside the object would move with it.
    static std::list<std::string> keep;  // stable addresses for the views
    Texts t;
    for (const char* part : {"-diffuse", "-mask", "-normal"}) {
      keep.push_back("GAME_Button_" + std::string(letter) + part);
      t.push_back(keep.back());
    }
    t.insert(t.end(), trim.begin(), trim.end());
    return t;
  };
  struct Row {
    std::optional<ObjectColor> color;
    GameObjectKind kind;
    std::string_view type, level, mesh;
    Texts textures;
  };
  // Colour changes nothing for the boulder, crystal, bush or skip-stone, so they have one row
  // each, with or without a colour. Doors, gates and switches have a row for each outcome. Purple,
  // gold, rose and no colour all lead a door to "sender".
  const std::vector<Row> rows = {
      {C::Magenta, K::Boulder, "Rock", "lily_two_cyan", "GAME_PROM_Boulder_B",
       {"GAME_PROM_Boulder_A-normal", "GAME_PROM_Boulder_A_DIFFR", "GAME_PROM_Boulder_A_Mask"}},
      {std::nullopt, K::Crystal, "Rock", "mosh_pit_small", "GAME_SOKO_Crystal_D",
       {"Crystal_Block_D-diffuse", "Crystal_Block_D-mask", "Crystal_POM_Test_A", "Crystal_Properties_Map"}},
      {C::Blue, K::Bush, "Tree", "heroes3_15_v4", "FOL_TROP_Impenetrable_A",
       {"FOL_TROP_Impenetrable_Snake_A-diffuse", "FOL_TROP_Impenetrable_Snake_A-mask", "default-normal", "white"}},
      {std::nullopt, K::LilyPad, "Lily", "3d_intro_skipping", "GAME_SKIP_Lilypad_C",
       {"skip_lilypad_C-normal", "skip_lilypad_C_DIFFR", "skip_lilypad_C_TintMask", "white"}},
      {C::Grey, K::SkipStone, "Rock", "free_ride", "GAME_SKIP_Stone_A",
       {"GAME_SKIP_Stone_B-Mask", "GAME_SKIP_Stone_B-diffuse", "GAME_SKIP_Stone_B-normal", "Noise_A-linear",
        "Skipping_Stone_Fol_A-diffuse", "Skipping_Stone_Fol_A-opacity", "default-normal"}},
      {std::nullopt, K::CrystalSkipStone, "Rock", "orange_skip_place_v3", "GAME_SKIP_Stone_Mirrorable_A",
       {"Crystal_POM_Test_A", "Crystal_Properties_Map"}},
      {std::nullopt, K::MagicMirror, "Mirror", "sender", "GAME_MIRR_Mirror_Magic_A",
       {"GAME_MIRR_Mirror_Magic-diffuse", "GAME_MIRR_Mirror_Magic-normal", "Mirror_FX_Mask_A"}},
      {std::nullopt, K::PlainMirror, "Mirror", "across_the_fence_old", "GAME_MIRR_Mirror_Plain_A",
       {"Mirror_FX_Mask_A", "Wood_Trim_Water_A-diffuse", "Wood_Trim_Water_A-normal",
        "Wood_Water_Trim_A_Dirty-diffuse"}},
      {std::nullopt, K::Goblin, "Monster", "sender", "soko1_goblin",
       {"Base_Metal_A-DIFFR", "Base_Metal_A-MASK", "Base_Metal_A-normal", "CHAR_Goblin_A-DIFFR", "CHAR_Goblin_A-MASK",
        "CHAR_Goblin_A-normal", "CHAR_Goblin_A_Fur-DIFFR", "CHAR_Goblin_A_Fur-MASK", "CHAR_Goblin_Accessories_B-DIFFR",
        "CHAR_Goblin_Cloth-DIFFR", "CHAR_Goblin_Cloth-MASK", "CHAR_Goblin_Cloth-NORMAL", "CHAR_Goblin_Eyes_A-DIFFR",
        "default-normal"}},
      {std::nullopt, K::Dragon, "Monster", "mosh_pit_small", "soko1_dragon",
       {"CHAR_Gargoyle_Body_A-DIFFR", "CHAR_Gargoyle_Body_A-MASK", "CHAR_Gargoyle_Body_A-NORMAL",
        "CHAR_Gargoyle_Eyes_A-DIFFR", "CHAR_Gargoyle_Horns-DIFFR", "CHAR_Gargoyle_Horns-NORMAL", "default-normal"}},
      {std::nullopt, K::Gem, "Gem", "sender", "GAME_PROM_Gem_A", {}},
      {std::nullopt, K::GemSlot, "Gem_Slot", "sender", "GAME_PROM_Gem_Holder_A",
       {"NoiseSoft_A-linear", "Stone_Trim_Water_A-diffuse", "Stone_Trim_Water_A-normal", "Stone_Water_Trim_A-mask",
        "Stone_Water_Trim_A_Dirty-diffuse", "Wind_Line_A", "shar_color_white"}},
      {std::nullopt, K::MonsterGate, "Gate", "torus_mirrors", "GAME_SOKO_Gate_Glyph_Monster_A_Down_Short",
       {"default-normal"}},
      {std::nullopt, K::GemGate, "Gate", "river_rotate_beams_gr", "GAME_SOKO_Gate_Glyph_Promesst_A_Down", gate},
      {C::Green, K::Door, "Door", "one_bird_two_stones", "GAME_SOKO_Exit_A", door},
      {C::Blue, K::Door, "Door", "sky_double_intro0", "GAME_SOKO_Exit_A", door},
      {C::Purple, K::Door, "Door", "sender", "GAME_SOKO_Exit_A", door},
      {C::Orange, K::Door, "Door", "mirror_21", "GAME_SOKO_Exit_A", door},
      {C::Gold, K::Door, "Door", "sender", "GAME_SOKO_Exit_A", door},
      {C::Yellow, K::Door, "Door", "blind_spot_v2", "GAME_SOKO_Exit_A", door},
      {C::Lime, K::Door, "Door", "square_dance", "GAME_SOKO_Exit_A", door},
      {C::Cyan, K::Door, "Door", "catching_up_v0", "GAME_SOKO_Exit_A", door},
      {C::Magenta, K::Door, "Door", "mirror_prelude_v2_fix", "GAME_SOKO_Exit_A", door},
      {C::Rose, K::Door, "Door", "sender", "GAME_SOKO_Exit_A", door},
      {std::nullopt, K::Door, "Door", "sender", "GAME_SOKO_Exit_A", door},
      {C::Blue, K::Gate, "Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_B_Down_Short", gate},
      {C::Purple, K::InvertedGate, "Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_C_Down_Short", gate},
      {C::Orange, K::Gate, "Gate", "double_sided_skip", "GAME_SOKO_Gate_Glyph_A_Down_Short", gate},
      {C::Green, K::InvertedGate, "Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_D_Down_Short", gate},
      {std::nullopt, K::Gate, "Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_D_Down_Short", gate},
      {C::Blue, K::Switch, "Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_B", button("A")},
      {C::Purple, K::Switch, "Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_D", button("D")},
      {C::Orange, K::Switch, "Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_A", button("B")},
      {C::Green, K::Switch, "Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_C", button("C")},
      {std::nullopt, K::Switch, "Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_C", button("C")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(levels::game_object_kind_name(row.kind)) + " " +
                 (row.color ? std::string(levels::object_color_name(*row.color)) : "no colour"));
    const auto t = object_template(row.color, row.kind);
    // Stops the test at a row without a template, before the empty optional is dereferenced.
    ASSERT_TRUE(t);
    EXPECT_EQ(t->entity_type, row.type);
    EXPECT_EQ(t->level, row.level);
    EXPECT_EQ(t->mesh, row.mesh);
    EXPECT_EQ(textures_of(*t), row.textures);
  }
  EXPECT_FALSE(object_template(std::nullopt, K::Current));
}

// Returns the unfinished literal, not an entity, so a case can add to it, as the special door does
// with special_door_type; it turns into a GameEntity where one is expected. The w component is
// left out; the tint test doesn't read it.
testing::EntityLiteral door(double x, double y, double z) {
  return entity("Door").set("mesh", "GAME_SOKO_Exit_A").set("tint_color_a.x", x).set("tint_color_a.y", y).set(
      "tint_color_a.z", z);
}

TEST(EntityMatchesTemplate, EachKindsTest) {
  struct Case {
    std::string name;
    std::optional<ObjectColor> color;
    GameObjectKind kind;
    GameEntity entity;
    bool matches;
  };
  const auto rock = [](std::string_view mesh, int properties) {
    return entity("Rock").set("mesh", mesh).set("properties", properties).build();
  };
  const auto gate = [](std::string_view mesh) { return entity("Gate").set("mesh", mesh); };
  const std::string d = "GAME_SOKO_Gate_Glyph_D_Down_Short";
  const std::string a = "GAME_SOKO_Gate_Glyph_A_Down_Short";
  // Numbers to follow: blue wants (0, 0.324, 0.974), so an x of 0.0004 is within 0.0005 and a z of
  // 0.9746 is 0.0006 off. A missing x reads 1.0, right for orange's 1.0 and wrong for green's 0.0.
  // Rock properties keep two bits: 4 leaves 0 for a boulder, 5 leaves 1, 6 leaves 2 for a
  // skip-stone. Missing and text integers read 0, and an integer in a Bool's place counts as no
  // Bool, which passes the magic mirror and the gem gate but fails the monster gate.
  const std::vector<Case> cases = {
      {"gold door", C::Gold, K::Door, door(0.938, 0.648, 0.327), true},
      {"no colour is gold", std::nullopt, K::Door, door(0.938, 0.648, 0.327), true},
      {"a special door", C::Gold, K::Door, door(0.938, 0.648, 0.327).set("special_door_type", 1), false},
      {"0.0004 off", C::Blue, K::Door, door(0.0004, 0.324, 0.974), true},
      {"0.0006 off", C::Blue, K::Door, door(0.0, 0.324, 0.9746), false},
      {"a missing x reads 1.0 (orange)", C::Orange, K::Door,
       entity("Door").set("mesh", "GAME_SOKO_Exit_A").set("tint_color_a.y", 0.462).set("tint_color_a.z", 0.0), true},
      {"a missing x reads 1.0 (green)", C::Green, K::Door,
       entity("Door").set("mesh", "GAME_SOKO_Exit_A").set("tint_color_a.y", 1.0).set("tint_color_a.z", 0.206), false},
      {"an Int tint", C::Orange, K::Door,
       entity("Door").set("mesh", "GAME_SOKO_Exit_A").set("tint_color_a.x", 1).set("tint_color_a.y", 0.462).set(
           "tint_color_a.z", 0),
       true},
      {"boulder", C::Grey, K::Boulder, rock("GAME_PROM_Boulder_B", 4), true},
      {"boulder bits 1", C::Grey, K::Boulder, rock("GAME_PROM_Boulder_B", 5), false},
      {"crystal", std::nullopt, K::Crystal, rock("GAME_SOKO_Crystal_D", 1), true},
      {"skip-stone", C::Blue, K::SkipStone, rock("GAME_SKIP_Stone_A", 6), true},
      {"crystal skip-stone", std::nullopt, K::CrystalSkipStone, rock("GAME_SKIP_Stone_Mirrorable_A", 3), true},
      {"crystal skip-stone bits 2", std::nullopt, K::CrystalSkipStone, rock("GAME_SKIP_Stone_Mirrorable_A", 2), false},
      {"a boulder without properties", C::Brown, K::Boulder, entity("Rock").set("mesh", "GAME_PROM_Boulder_B"), true},
      {"a Str properties reads 0", C::Brown, K::Boulder,
       entity("Rock").set("mesh", "GAME_PROM_Boulder_B").set("properties", "1"), true},
      {"bush", C::Lime, K::Bush, entity("Tree").set("mesh", "FOL_TROP_Impenetrable_A"), true},
      {"lily", std::nullopt, K::LilyPad, entity("Lily").set("mesh", "GAME_SKIP_Lilypad_C"), true},
      {"magic without is_magic", std::nullopt, K::MagicMirror,
       entity("Mirror").set("mesh", "GAME_MIRR_Mirror_Magic_A"), true},
      {"magic with an Int is_magic", std::nullopt, K::MagicMirror,
       entity("Mirror").set("mesh", "GAME_MIRR_Mirror_Magic_A").set("is_magic", 0), true},
      {"magic is_magic false", std::nullopt, K::MagicMirror,
       entity("Mirror").set("mesh", "GAME_MIRR_Mirror_Magic_A").set("is_magic", false), false},
      {"plain without is_magic", std::nullopt, K::PlainMirror,
       entity("Mirror").set("mesh", "GAME_MIRR_Mirror_Plain_A"), false},
      {"plain", std::nullopt, K::PlainMirror,
       entity("Mirror").set("mesh", "GAME_MIRR_Mirror_Plain_A").set("is_magic", false), true},
      {"goblin", std::nullopt, K::Goblin, entity("Monster").set("mesh", "soko1_goblin").set("constant_flags", 1), true},
      {"goblin flags 3", std::nullopt, K::Goblin,
       entity("Monster").set("mesh", "soko1_goblin").set("constant_flags", 3), false},
      {"dragon", std::nullopt, K::Dragon, entity("Monster").set("mesh", "soko1_dragon").set("constant_flags", 2), true},
      {"gem", std::nullopt, K::Gem, entity("Gem").set("mesh", "GAME_PROM_Gem_A"), true},
      {"gem slot", std::nullopt, K::GemSlot, entity("Gem_Slot").set("mesh", "GAME_PROM_Gem_Holder_A"), true},
      {"green gate", C::Green, K::Gate, gate(d), true},
      {"no colour is green", std::nullopt, K::Gate, gate(d).set("flavor", 0), true},
      {"orange gate flavour 4", C::Orange, K::Gate, gate(a).set("flavor", 4), true},
      {"orange gate flavour 3", C::Orange, K::Gate, gate(a).set("flavor", 3), false},
      {"notted gate", C::Green, K::Gate, gate(d).set("notted", true), false},
      {"a Str notted isn't notted", C::Green, K::Gate, gate(d).set("notted", "yes"), true},
      {"a monster gate isn't a gate", C::Green, K::Gate, gate(d).set("is_monster_gate", true), false},
      {"inverted gate looks for a plain one", C::Blue, K::InvertedGate,
       gate("GAME_SOKO_Gate_Glyph_B_Down_Short").set("flavor", 1), true},
      {"inverted gate refuses a notted one", C::Blue, K::InvertedGate,
       gate("GAME_SOKO_Gate_Glyph_B_Down_Short").set("flavor", 1).set("notted", true), false},
      {"monster gate", std::nullopt, K::MonsterGate,
       gate("GAME_SOKO_Gate_Glyph_Monster_A_Down_Short").set("flavor", 3).set("is_monster_gate", true), true},
      {"monster gate needs the Bool", std::nullopt, K::MonsterGate,
       gate("GAME_SOKO_Gate_Glyph_Monster_A_Down_Short").set("flavor", 3).set("is_monster_gate", 1), false},
      {"gem gate", std::nullopt, K::GemGate,
       gate("GAME_SOKO_Gate_Glyph_Promesst_A_Down").set("flavor", 9).set("is_monster_gate", 1), true},
      {"gem gate notted", std::nullopt, K::GemGate,
       gate("GAME_SOKO_Gate_Glyph_Promesst_A_Down").set("flavor", 9).set("notted", true), false},
      {"purple switch", C::Purple, K::Switch,
       entity("Switch").set("mesh", "GAME_SOKO_Gate_Button_D").set("flavor", 2), true},
      {"special switch", C::Purple, K::Switch,
       entity("Switch").set("mesh", "GAME_SOKO_Gate_Button_D").set("flavor", 2).set("special_type", 1), false},
      {"a wrong type with the mesh", C::Grey, K::Boulder, entity("Tree").set("mesh", "GAME_PROM_Boulder_B"), false},
  };
  for (const Case& c : cases) {
    // The other rock comes first so that the matcher has to pass over it by mesh, or by type for
    // the kinds that aren't rocks, and the right answer is never index 0. The vector is rebuilt
    // for each case, so `found` is valid only within this turn of the loop.
    const std::vector<GameEntity> entities = {entity("Rock").set("mesh", "other"), c.entity};
    const GameEntity* found = entity_matches_template(c.color, c.kind, entities);
    EXPECT_EQ(found != nullptr, c.matches) << c.name;
    if (found != nullptr) {
      // Compares addresses: the result must be the element itself, not an equal copy.
      EXPECT_EQ(found, &entities[1]) << c.name;
    }
  }
}

// Type and mesh must both fit to make an entity the candidate, so the first two are skipped, one
// for its mesh and one for its type. The blue door at index 2 then decides for every door colour.
TEST(EntityMatchesTemplate, TheFirstEntityOfTypeAndMeshDecides) {
  const std::vector<GameEntity> entities = {
      entity("Door").set("mesh", "GAME_SOKO_Door_B"),    // another mesh
      entity("Gate").set("mesh", "GAME_SOKO_Exit_A"),    // another type
      door(0.0, 0.324, 0.974),                           // blue
      door(0.938, 0.648, 0.327),                         // gold
  };
  EXPECT_EQ(entity_matches_template(C::Blue, K::Door, entities), &entities[2]);
  // The gold door at index 3 would match, but the blue one before it has the same type and mesh,
  // fails the gold tint (x 0.0 against 0.938) and ends the search.
  EXPECT_EQ(entity_matches_template(C::Gold, K::Door, entities), nullptr);
  EXPECT_EQ(entity_matches_template(C::Gold, K::Boulder, entities), nullptr);
  EXPECT_EQ(entity_matches_template(std::nullopt, K::Current, entities), nullptr);
}

TEST(GateFlavorMatches, OnlyTheFourGateColoursHaveAFlavour) {
  const GameEntity any = entity("Gate").set("flavor", 0);
  EXPECT_TRUE(gate_flavor_matches(any, C::Green, K::Gate));
  // The entity's flavour of 0 doesn't help: gold has no number to compare with, so the answer is
  // false before the flavour is read.
  EXPECT_FALSE(gate_flavor_matches(any, C::Gold, K::Gate));
  // A kind without colours needs flavour 0.
  EXPECT_TRUE(gate_flavor_matches(any, std::nullopt, K::MonsterGate));
  // The function itself wants 0 even for the monster gate; its flavour of 3 is asked for only in
  // entity_matches_template.
  EXPECT_FALSE(gate_flavor_matches(entity("Gate").set("flavor", 2), std::nullopt, K::MonsterGate));
}

TEST(TintMatchesColor, AKindWithoutColoursExpectsGreen) {
  EXPECT_TRUE(tint_matches_color(std::nullopt, K::Gem, door(0.0, 1.0, 0.206)));
  // Red isn't a door colour under the rules but is taken as given, and it shares gold's tint.
  EXPECT_TRUE(tint_matches_color(C::Red, K::Door, door(0.938, 0.648, 0.327)));
  // Magenta has a tint of its own: x alone is 0.035 off, far beyond 0.0005.
  EXPECT_FALSE(tint_matches_color(C::Magenta, K::Door, door(0.938, 0.648, 0.327)));
}

}  // namespace
}  // namespace tessaloom::game
