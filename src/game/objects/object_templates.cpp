/*
 * Maps an object kind and colour to the game's own entity for it, and tests whether a level's
 * entity list holds that entity. object_template is the central table: template_keys walks the
 * kinds and their allowed colours, and template_levels runs those keys through the table to gather
 * the levels to read. entity_matches_template takes the entity type and mesh from the same table,
 * picks the first entity that has both, and then applies the kind's own test on flags, flavour or
 * tint. Nothing is kept between calls; the tables are constants, so the views handed out stay
 * valid.
 */
#include "game/objects/object_templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace tessaloom::game {

namespace {

using levels::GameObjectKind;
using levels::ObjectColor;
using Color = std::optional<ObjectColor>;

// The lists are constants of namespace scope because ObjectTemplate holds only a span over them; a
// local array would leave that span dangling once object_template returns.
template <std::size_t N>
using Names = std::array<std::string_view, N>;

constexpr Names<3> kBoulderTextures = {"GAME_PROM_Boulder_A-normal", "GAME_PROM_Boulder_A_DIFFR",
                                       "GAME_PROM_Boulder_A_Mask"};
constexpr Names<4> kCrystalTextures = {"Crystal_Block_D-diffuse", "Crystal_Block_D-mask", "Crystal_POM_Test_A",
                                       "Crystal_Properties_Map"};
constexpr Names<4> kBushTextures = {"FOL_TROP_Impenetrable_Snake_A-diffuse", "FOL_TROP_Impenetrable_Snake_A-mask",
                                    "default-normal", "white"};
constexpr Names<4> kLilyTextures = {"skip_lilypad_C-normal", "skip_lilypad_C_DIFFR", "skip_lilypad_C_TintMask",
                                    "white"};
constexpr Names<7> kSkipTextures = {"GAME_SKIP_Stone_B-Mask",        "GAME_SKIP_Stone_B-diffuse",
                                    "GAME_SKIP_Stone_B-normal",      "Noise_A-linear",
                                    "Skipping_Stone_Fol_A-diffuse", "Skipping_Stone_Fol_A-opacity",
                                    "default-normal"};
constexpr Names<2> kCrystalSkipTextures = {"Crystal_POM_Test_A", "Crystal_Properties_Map"};
constexpr Names<3> kMagicMirrorTextures = {"GAME_MIRR_Mirror_Magic-diffuse", "GAME_MIRR_Mirror_Magic-normal",
                                           "Mirror_FX_Mask_A"};
constexpr Names<4> kPlainMirrorTextures = {"Mirror_FX_Mask_A", "Wood_Trim_Water_A-diffuse",
                                           "Wood_Trim_Water_A-normal", "Wood_Water_Trim_A_Dirty-diffuse"};
constexpr Names<14> kGoblinTextures = {
    "Base_Metal_A-DIFFR",       "Base_Metal_A-MASK",       "Base_Metal_A-normal",
    "CHAR_Goblin_A-DIFFR",      "CHAR_Goblin_A-MASK",      "CHAR_Goblin_A-normal",
    "CHAR_Goblin_A_Fur-DIFFR",  "CHAR_Goblin_A_Fur-MASK",  "CHAR_Goblin_Accessories_B-DIFFR",
    "CHAR_Goblin_Cloth-DIFFR",  "CHAR_Goblin_Cloth-MASK",  "CHAR_Goblin_Cloth-NORMAL",
    "CHAR_Goblin_Eyes_A-DIFFR", "default-normal"};
constexpr Names<7> kDragonTextures = {"CHAR_Gargoyle_Body_A-DIFFR", "CHAR_Gargoyle_Body_A-MASK",
                                      "CHAR_Gargoyle_Body_A-NORMAL", "CHAR_Gargoyle_Eyes_A-DIFFR",
                                      "CHAR_Gargoyle_Horns-DIFFR",  "CHAR_Gargoyle_Horns-NORMAL",
                                      "default-normal"};
constexpr Names<7> kGemSlotTextures = {"NoiseSoft_A-linear",
                                       "Stone_Trim_Water_A-diffuse",
                                       "Stone_Trim_Water_A-normal",
                                       "Stone_Water_Trim_A-mask",
                                       "Stone_Water_Trim_A_Dirty-diffuse",
                                       "Wind_Line_A",
                                       "shar_color_white"};
constexpr Names<1> kMonsterGateTextures = {"default-normal"};
// Shared by the coloured gates, the inverted ones and the gem gate; the monster gate has its own
// shorter list.
constexpr Names<2> kGateTextures = {"Gradient_Radial", "default-normal"};
constexpr Names<10> kDoorTextures = {"Crystal_POM_Test_A",
                                     "Crystal_Properties_Map",
                                     "Stone_Trim_Water_A-diffuse",
                                     "Stone_Trim_Water_A-normal",
                                     "Stone_Water_Trim_A-mask",
                                     "Stone_Water_Trim_A_Dirty-diffuse",
                                     "World_Merge_FX_Detail_A-diffuse",
                                     "World_Merge_FX_Detail_B-diffuse",
                                     "World_Merge_FX_Opacity_A-mask",
                                     "default-normal"};
// The blue switch's mesh B wears the A textures, the orange one's mesh A the B textures.
constexpr Names<7> kSwitchBlueTextures = {"GAME_Button_A-diffuse",      "GAME_Button_A-mask",
                                          "GAME_Button_A-normal",       "Stone_Trim_Water_A-diffuse",
                                          "Stone_Trim_Water_A-normal",  "Stone_Water_Trim_A-mask",
                                          "Stone_Water_Trim_A_Dirty-diffuse"};
constexpr Names<7> kSwitchPurpleTextures = {"GAME_Button_D-diffuse",      "GAME_Button_D-mask",
                                            "GAME_Button_D-normal",       "Stone_Trim_Water_A-diffuse",
                                            "Stone_Trim_Water_A-normal",  "Stone_Water_Trim_A-mask",
                                            "Stone_Water_Trim_A_Dirty-diffuse"};
constexpr Names<7> kSwitchOrangeTextures = {"GAME_Button_B-diffuse",      "GAME_Button_B-mask",
                                            "GAME_Button_B-normal",       "Stone_Trim_Water_A-diffuse",
                                            "Stone_Trim_Water_A-normal",  "Stone_Water_Trim_A-mask",
                                            "Stone_Water_Trim_A_Dirty-diffuse"};
constexpr Names<7> kSwitchOtherTextures = {"GAME_Button_C-diffuse",      "GAME_Button_C-mask",
                                           "GAME_Button_C-normal",       "Stone_Trim_Water_A-diffuse",
                                           "Stone_Trim_Water_A-normal",  "Stone_Water_Trim_A-mask",
                                           "Stone_Water_Trim_A_Dirty-diffuse"};

// Door levels by colour number 0 to 8; any other colour is in "sender".
constexpr Names<9> kDoorLevels = {"one_bird_two_stones", "sky_double_intro0", "sender",
                                  "mirror_21",           "sender",            "blind_spot_v2",
                                  "square_dance",        "catching_up_v0",    "mirror_prelude_v2_fix"};

// The kinds with templates, in the order the game's levels are read.
constexpr std::array<GameObjectKind, 18> kTemplateKinds = {
    GameObjectKind::Door,        GameObjectKind::Boulder,   GameObjectKind::Crystal,
    GameObjectKind::Bush,        GameObjectKind::LilyPad,   GameObjectKind::SkipStone,
    GameObjectKind::CrystalSkipStone, GameObjectKind::MagicMirror, GameObjectKind::PlainMirror,
    GameObjectKind::Goblin,      GameObjectKind::Dragon,    GameObjectKind::Gem,
    GameObjectKind::GemSlot,     GameObjectKind::Switch,    GameObjectKind::Gate,
    GameObjectKind::InvertedGate, GameObjectKind::MonsterGate, GameObjectKind::GemGate};

// Empty for a kind that takes no colour. The order matters to callers: the first colour is the
// kind's default in effective_color, and template_keys lists the colours as they stand here.
std::span<const ObjectColor> allowed_colors(GameObjectKind kind) {
  return levels::color_rule(levels::ObjectKind::game_object(kind)).allowed;
}

// No colour stands for the kind's first allowed colour; a kind with no
// colours gives none.
Color effective_color(Color color, GameObjectKind kind) {
  // A given colour isn't checked against the kind's rule: red for a door, which isn't among the
  // door's allowed colours, comes back as red.
  if (color) return color;
  const auto allowed = allowed_colors(kind);
  if (allowed.empty()) return std::nullopt;
  return allowed.front();
}

// An integer read gives 0 for a missing or text property, so a comparison with 0 also accepts an
// entity that never had the field.
bool int_is(const GameEntity& entity, std::string_view name, Int128 expected) {
  return entity_property_int(entity, name) == expected;
}

// Null when missing or not a Bool.
std::optional<bool> bool_property(const GameEntity& entity, std::string_view name) {
  // The three outcomes matter: magic and plain mirrors treat a missing Bool differently, so it
  // can't be folded into false here.
  const PropertyValue* value = entity_property(entity, name);
  if (value == nullptr) return std::nullopt;
  if (const auto* b = std::get_if<bool>(&value->value)) return *b;
  return std::nullopt;
}

bool not_notted(const GameEntity& entity) { return !bool_property(entity, "notted").value_or(false); }
// Needs a real Bool: the integer 1 gives false.
bool is_true_bool(const GameEntity& entity, std::string_view name) {
  return bool_property(entity, name).value_or(false);
}

// The rock's kind sits in the two low bits of `properties`; higher bits are masked off. With 6 the
// mask leaves 2, a skip-stone; with 5 it leaves 1, a crystal.
bool rock_kind_is(const GameEntity& entity, Int128 low_bits) {
  return entity.type_name == "Rock" && (entity_property_int(entity, "properties") & 3) == low_bits;
}

struct Tint {
  double x, y, z;
};

// Door tints per colour, as x, y and z of tint_color_a. The colours under `default` share one
// tint, so a door's tint alone can't tell gold from purple or red.
Tint expected_door_tint(ObjectColor color) {
  switch (color) {
    case ObjectColor::Green:
      return {0.0, 1.0, 0.206};
    case ObjectColor::Blue:
      return {0.0, 0.324, 0.974};
    case ObjectColor::Orange:
      return {1.0, 0.462, 0.0};
    case ObjectColor::Yellow:
      return {1.0, 0.806, 0.145};
    case ObjectColor::Lime:
      return {0.871, 1.0, 0.145};
    case ObjectColor::Cyan:
      return {0.0, 0.806, 1.0};
    case ObjectColor::Magenta:
      return {0.903, 0.083, 0.939};
    default:  // purple, gold, rose, red, brown, grey
      return {0.938, 0.648, 0.327};
  }
}

// Reads an integer component as a number too, so 1 matches 1.0. Missing or of another type it
// reads 1.0, the same default object_look_components records for a tint component.
double tint_component(const GameEntity& entity, std::string_view name) {
  const PropertyValue* value = entity_property(entity, name);
  if (value != nullptr) {
    if (const auto* f = std::get_if<double>(&value->value)) return *f;
    if (const auto* i = std::get_if<Int128>(&value->value)) return static_cast<double>(*i);
  }
  return 1.0;
}

}  // namespace

// Colour picks the row only for doors, gates, inverted gates and switches; the other kinds ignore
// it, and the colour isn't checked against the kind's rule. No colour gives the fallback row of
// each: the "sender" level for a door, the D gate mesh, the C switch mesh.
std::optional<ObjectTemplate> object_template(Color color, GameObjectKind kind) {
  switch (kind) {
    case GameObjectKind::Boulder:
      return ObjectTemplate{"Rock", "lily_two_cyan", "GAME_PROM_Boulder_B", kBoulderTextures};
    case GameObjectKind::Crystal:
      return ObjectTemplate{"Rock", "mosh_pit_small", "GAME_SOKO_Crystal_D", kCrystalTextures};
    case GameObjectKind::Bush:
      return ObjectTemplate{"Tree", "heroes3_15_v4", "FOL_TROP_Impenetrable_A", kBushTextures};
    case GameObjectKind::LilyPad:
      return ObjectTemplate{"Lily", "3d_intro_skipping", "GAME_SKIP_Lilypad_C", kLilyTextures};
    case GameObjectKind::SkipStone:
      return ObjectTemplate{"Rock", "free_ride", "GAME_SKIP_Stone_A", kSkipTextures};
    case GameObjectKind::CrystalSkipStone:
      return ObjectTemplate{"Rock", "orange_skip_place_v3", "GAME_SKIP_Stone_Mirrorable_A", kCrystalSkipTextures};
    case GameObjectKind::MagicMirror:
      return ObjectTemplate{"Mirror", "sender", "GAME_MIRR_Mirror_Magic_A", kMagicMirrorTextures};
    case GameObjectKind::PlainMirror:
      return ObjectTemplate{"Mirror", "across_the_fence_old", "GAME_MIRR_Mirror_Plain_A", kPlainMirrorTextures};
    case GameObjectKind::Goblin:
      return ObjectTemplate{"Monster", "sender", "soko1_goblin", kGoblinTextures};
    case GameObjectKind::Dragon:
      return ObjectTemplate{"Monster", "mosh_pit_small", "soko1_dragon", kDragonTextures};
    case GameObjectKind::Gem:
      return ObjectTemplate{"Gem", "sender", "GAME_PROM_Gem_A", {}};
    case GameObjectKind::GemSlot:
      return ObjectTemplate{"Gem_Slot", "sender", "GAME_PROM_Gem_Holder_A", kGemSlotTextures};
    case GameObjectKind::MonsterGate:
      return ObjectTemplate{"Gate", "torus_mirrors", "GAME_SOKO_Gate_Glyph_Monster_A_Down_Short",
                            kMonsterGateTextures};
    case GameObjectKind::GemGate:
      return ObjectTemplate{"Gate", "river_rotate_beams_gr", "GAME_SOKO_Gate_Glyph_Promesst_A_Down", kGateTextures};
    case GameObjectKind::Door: {
      // The colour's enumerator value is the index, so the order of ObjectColor and of kDoorLevels
      // must agree. No colour becomes 9, one past the end, and falls to "sender" like any colour
      // numbered 9 or more.
      const auto n = color ? static_cast<std::size_t>(*color) : kDoorLevels.size();
      return ObjectTemplate{"Door", n < kDoorLevels.size() ? kDoorLevels[n] : "sender", "GAME_SOKO_Exit_A",
                            kDoorTextures};
    }
    case GameObjectKind::Gate:
    case GameObjectKind::InvertedGate:
      if (color == ObjectColor::Blue)
        return ObjectTemplate{"Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_B_Down_Short", kGateTextures};
      if (color == ObjectColor::Purple)
        return ObjectTemplate{"Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_C_Down_Short", kGateTextures};
      if (color == ObjectColor::Orange)
        return ObjectTemplate{"Gate", "double_sided_skip", "GAME_SOKO_Gate_Glyph_A_Down_Short", kGateTextures};
      return ObjectTemplate{"Gate", "wrapping_mirror0", "GAME_SOKO_Gate_Glyph_D_Down_Short", kGateTextures};
    case GameObjectKind::Switch:
      if (color == ObjectColor::Blue)
        return ObjectTemplate{"Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_B", kSwitchBlueTextures};
      if (color == ObjectColor::Purple)
        return ObjectTemplate{"Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_D", kSwitchPurpleTextures};
      if (color == ObjectColor::Orange)
        return ObjectTemplate{"Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_A", kSwitchOrangeTextures};
      return ObjectTemplate{"Switch", "wrapping_mirror0", "GAME_SOKO_Gate_Button_C", kSwitchOtherTextures};
    case GameObjectKind::Current:
      return std::nullopt;
  }
  return std::nullopt;
}

// Eight kinds have colours and give 48 keys: 8 each for door, boulder, crystal and skip-stone, 4
// each for bush, switch, gate and inverted gate. The other ten give one each, 58 together. A
// change to a kind's allowed colours changes this list and, through it, may change
// template_levels.
std::vector<TemplateKey> template_keys() {
  std::vector<TemplateKey> keys;
  for (const GameObjectKind kind : kTemplateKinds) {
    const auto allowed = allowed_colors(kind);
    if (allowed.empty()) {
      keys.push_back({std::nullopt, kind});
      continue;
    }
    for (const ObjectColor color : allowed) keys.push_back({color, kind});
  }
  return keys;
}

std::vector<std::string_view> template_levels() {
  std::vector<std::string_view> levels;
  for (const TemplateKey& key : template_keys()) {
    const auto t = object_template(key.color, key.kind);
    // The linear search keeps first-appearance order, which a sorted set would lose; 58 keys come
    // down to 19 levels.
    if (t && std::find(levels.begin(), levels.end(), t->level) == levels.end()) levels.push_back(t->level);
  }
  return levels;
}

// Turns the colour into the game's flavour number and compares. Green is 0, blue 1, purple 2 and
// orange 4; 3 and 9 belong to monster and gem gates, which entity_matches_template tests directly.
// Switches use the same numbers.
bool gate_flavor_matches(const GameEntity& entity, Color color, GameObjectKind kind) {
  const Color c = effective_color(color, kind);
  // Stays 0 for a kind without colours called with none, so such a kind needs flavour 0, as green
  // does.
  Int128 flavor = 0;
  if (c) {
    switch (*c) {
      case ObjectColor::Green:
        flavor = 0;
        break;
      case ObjectColor::Blue:
        flavor = 1;
        break;
      case ObjectColor::Purple:
        flavor = 2;
        break;
      case ObjectColor::Orange:
        flavor = 4;
        break;
      default:
        // A colour outside the four has no flavour, so nothing matches, whatever the entity holds.
        return false;
    }
  }
  return int_is(entity, "flavor", flavor);
}

// The mesh isn't looked at here, so a caller outside entity_matches_template gets an answer on
// type, flavour and flags alone. A missing flavour reads 0 and passes for green.
bool gate_matches(const GameEntity& entity, Color color, GameObjectKind kind) {
  return entity.type_name == "Gate" && gate_flavor_matches(entity, color, kind) &&
         !is_true_bool(entity, "is_monster_gate") && not_notted(entity);
}

bool tint_matches_color(Color color, GameObjectKind kind, const GameEntity& entity) {
  const Color c = effective_color(color, kind);
  // No colour left means the kind takes none; green then stands in, not gold, the door's own
  // default.
  const Tint expected = expected_door_tint(c.value_or(ObjectColor::Green));
  const std::pair<std::string_view, double> components[3] = {
      {"tint_color_a.x", expected.x}, {"tint_color_a.y", expected.y}, {"tint_color_a.z", expected.z}};
  // Each component must lie within 0.0005: for blue, a z of 0.9744 passes against 0.974 and 0.9746
  // fails. Negating `<` also makes a NaN component fail, which a plain `>=` test would let
  // through. The fourth component isn't compared.
  for (const auto& [name, want] : components)
    if (!(std::fabs(tint_component(entity, name) - want) < 0.0005)) return false;
  return true;
}

// Works in two steps: type and mesh select one candidate, then the kind's test accepts or refuses
// it. The result points into `entities`, so it lives no longer than the caller's storage.
const GameEntity* entity_matches_template(Color color, GameObjectKind kind, std::span<const GameEntity> entities) {
  const auto t = object_template(color, kind);
  if (!t) return nullptr;
  // Entities whose mesh is missing or isn't text are passed over, not treated as a failed
  // candidate.
  const auto first = std::find_if(entities.begin(), entities.end(), [&](const GameEntity& e) {
    if (e.type_name != t->entity_type) return false;
    const PropertyValue* mesh = entity_property(e, "mesh");
    const auto* text = mesh ? std::get_if<std::string>(&mesh->value) : nullptr;
    return text != nullptr && *text == t->mesh;
  });
  if (first == entities.end()) return nullptr;
  // From here the type is settled, so bush, lily pad, gem and gem slot always hold; the others
  // still look at properties.
  const GameEntity& e = *first;
  bool holds = false;
  switch (kind) {
    case GameObjectKind::Door:
      holds = e.type_name == "Door" && int_is(e, "special_door_type", 0) && tint_matches_color(color, kind, e);
      break;
    case GameObjectKind::Boulder:
      holds = rock_kind_is(e, 0);
      break;
    case GameObjectKind::Crystal:
      holds = rock_kind_is(e, 1);
      break;
    case GameObjectKind::SkipStone:
      holds = rock_kind_is(e, 2);
      break;
    case GameObjectKind::CrystalSkipStone:
      holds = rock_kind_is(e, 3);
      break;
    case GameObjectKind::Bush:
      holds = e.type_name == "Tree";
      break;
    case GameObjectKind::LilyPad:
      holds = e.type_name == "Lily";
      break;
    case GameObjectKind::MagicMirror:
      // Only a Bool false refuses it: a missing `is_magic`, or an integer 0, still passes.
      holds = e.type_name == "Mirror" && bool_property(e, "is_magic").value_or(true);
      break;
    case GameObjectKind::PlainMirror:
      // An empty optional isn't equal to false, so a plain mirror must carry the Bool itself.
      holds = e.type_name == "Mirror" && bool_property(e, "is_magic") == false;
      break;
    case GameObjectKind::Goblin:
      // Compares the whole value, not a bit: flags of 3 are neither goblin nor dragon.
      holds = e.type_name == "Monster" && int_is(e, "constant_flags", 1);
      break;
    case GameObjectKind::Dragon:
      holds = e.type_name == "Monster" && int_is(e, "constant_flags", 2);
      break;
    case GameObjectKind::Gem:
      holds = e.type_name == "Gem";
      break;
    case GameObjectKind::GemSlot:
      holds = e.type_name == "Gem_Slot";
      break;
    case GameObjectKind::Gate:
    case GameObjectKind::InvertedGate:
      // An inverted gate is a plain gate turned round by the level builder.
      holds = gate_matches(e, color, GameObjectKind::Gate);
      break;
    case GameObjectKind::MonsterGate:
      // An integer 1 in `is_monster_gate` fails here, while the gem gate's test below passes with
      // it, since neither takes it for true.
      holds = e.type_name == "Gate" && int_is(e, "flavor", 3) && is_true_bool(e, "is_monster_gate") && not_notted(e);
      break;
    case GameObjectKind::GemGate:
      holds = e.type_name == "Gate" && int_is(e, "flavor", 9) && !is_true_bool(e, "is_monster_gate") && not_notted(e);
      break;
    case GameObjectKind::Switch:
      holds = e.type_name == "Switch" && gate_flavor_matches(e, color, GameObjectKind::Switch) &&
              int_is(e, "special_type", 0);
      break;
    case GameObjectKind::Current:
      break;
  }
  return holds ? &e : nullptr;
}

}  // namespace tessaloom::game
