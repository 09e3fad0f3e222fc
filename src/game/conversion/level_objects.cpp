/*
 * Turns a level's heroes and game objects into entities in the builder, walking them in level
 * order. A hero becomes a new Guy dressed from a fixed table of looks, while a game object copies
 * a template and may take a look variant chosen from its position and the seed. Both paths flip
 * the level's y into game coordinates and append texture names to the caller's list. The height
 * rules read the level and its cells, not the entities made so far, so they give the same answer
 * at any point of the walk. The first failure ends it.
 */
#include "game/conversion/level_objects.h"

#include <array>
#include <optional>
#include <string_view>

#include "game/conversion/field_writers.h"
#include "game/conversion/level_refusals.h"
#include "game/objects/object_looks.h"
#include "game/objects/position_random.h"

namespace tessaloom::game {

namespace {

using levels::Facing;
using levels::GameObjectKind;
using levels::HeroKind;

// One appearance of a hero. An empty tint channel means the field is erased from the entity, which
// differs from a channel of 0.0. The materials number is the length of the list to write, and the
// views point at string literals, so they stay valid for the whole run.
struct HeroLook {
  std::string_view mesh;
  std::array<std::optional<double>, 3> tint;
  std::size_t materials = 0;
  std::vector<std::string_view> textures;
};

// Indexed by the hero kind's number, so the rows must stay in the order of HeroKind. Each row
// needs at least one look, because write_hero divides by the row's size. The order within a row is
// the order in which successive heroes of that kind are dressed.
const std::array<std::vector<HeroLook>, levels::kHeroKindCount>& hero_looks() {
  static const std::array<std::vector<HeroLook>, levels::kHeroKindCount> looks = {{
      {{"warrior", {0.3970000147819519, 0.01899999938905239, 0.010999999940395355}, 17,
        {"Warrior_Palette", "Warrior_Palette-mask"}},
       {"warrior_alt", {0.5111700296401978, 0.003452999982982874, 0.01718199998140335}, 14,
        {"Warrior_Palette", "Warrior_Palette-mask", "Warrior_Palette_Alt"}}},
      {{"trader", {0.7160000205039978, 0.1679999977350235, 0.003000000026077032}, 14,
        {"CHAR_SOKO_Noble_Palette-colorMask", "CHAR_SOKO_Noble_Palette-diffuse"}},
       {"castaway", {0.10805399715900421, 0.7284539937973022, 0.6665999889373779}, 14,
        {"Sailor_Palette", "Sailor_Palette-mask"}},
       {"trader_alt", {0.5974209904670715, 0.04633200168609619, 0.0}, 7,
        {"CHAR_SOKO_Noble_Palette-colorMask", "CHAR_SOKO_Noble_Palette-diffuse",
         "CHAR_SOKO_Noble_Palette_alt-diffuse"}},
       {"castaway_alt", {std::nullopt, std::nullopt, std::nullopt}, 14, {"Sailor_Palette-mask", "Sailor_Palette_Alt"}}},
      {{"thief", {0.4230000078678131, 0.6110000014305115, 0.003000000026077032}, 17,
        {"CHAR_SOKO_Thief_Palette-colorMask", "CHAR_SOKO_Thief_Palette-diffuse"}},
       {"thief_alt", {0.4230000078678131, 0.6110000014305115, 0.003000000026077032}, 17,
        {"CHAR_SOKO_Thief_Palette-colorMask", "CHAR_SOKO_Thief_Palette-diffuse"}}},
      {{"wizard", {0.04172300174832344, 0.04172300174832344, std::nullopt}, 15,
        {"Wizard_Palette", "Wizard_Palette-mask"}}},
      {{"cleric", {std::nullopt, 0.5108540058135986, 0.01792600005865097}, 11,
        {"CHAR_SOKO_Cleric_A-colorMask", "CHAR_SOKO_Cleric_A-diffuse"}},
       {"cleric_alt", {0.1622229963541031, 0.056676000356674194, 0.0}, 16,
        {"CHAR_SOKO_Cleric_A-colorMask", "CHAR_SOKO_Cleric_A-diffuse", "CHAR_SOKO_Cleric_B-colorMask",
         "CHAR_SOKO_Cleric_B-diffuse"}}},
      {{"druid", {0.026906000450253487, 0.04745600000023842, 0.06334400177001953}, 11,
        {"CHAR_SOKO_Druid_A-diffuse", "CHAR_SOKO_Druid_A-mask"}}},
      {{"bard", {0.6169999837875366, 0.06300000101327896, 0.45100000500679016}, 15,
        {"CHAR_SOKO_Bard_Palette-colorMask", "CHAR_SOKO_Bard_Palette-diffuse"}}},
      {{"moonman", {0.1548669934272766, 0.12570799887180328, 0.08614899963140488}, 11,
        {"TreasureHunter_Palette", "TreasureHunter_Palette-mask"}},
       {"moonman_alt", {0.14517199993133545, 0.1548669934272766, 0.08614899963140488}, 12,
        {"TreasureHunter_Palette", "TreasureHunter_Palette-mask", "TreasureHunter_Palette_Alt"}}},
  }};
  return looks;
}

struct TurnField {
  std::string_view name;
  double value = 0.0;
};

// Single-precision turns widened to double, as the game's own levels hold
// them: 0.7071067690849304 is not the double root of one half, and west's w
// is not 0. East is the templates' own facing and writes nothing.
std::vector<TurnField> facing_turn(Facing facing) {
  // The orientation is a quaternion about z: z is the sine and w the cosine of half the turn.
  // North is 90 degrees, so both are about 0.7071; west is 180, so z is 1 and w is the tiny
  // single-precision cosine of 90 degrees. The theta fields hold the same turn in degrees and must
  // agree with it.
  switch (facing) {
    case Facing::North:
      return {{"orientation.z", 0.7071067690849304}, {"orientation.w", 0.7071067690849304},
              {"theta_current", 90.0}, {"theta_target", 90.0}};
    case Facing::East:
      return {};
    case Facing::South:
      return {{"orientation.x", -0.0}, {"orientation.y", -0.0}, {"orientation.z", -0.7071067690849304},
              {"orientation.w", 0.7071067690849304}, {"theta_current", -90.0}, {"theta_target", -90.0}};
    case Facing::West:
      return {{"orientation.z", 1.0}, {"orientation.w", -4.371138828673793e-08},
              {"theta_current", 180.0}, {"theta_target", 180.0}};
  }
  // A value outside the enum is treated like east and writes nothing.
  return {};
}

// Overwrites just the fields that facing_turn lists. North and west leave orientation.x and
// orientation.y as the entity had them, and east leaves the entity untouched.
void write_turn(GameEntity& entity, Facing facing) {
  for (const TurnField& field : facing_turn(facing)) {
    entity.properties.insert_or_assign(std::string(field.name), float_value(field.value));
  }
}

Facing opposite(Facing facing) {
  switch (facing) {
    case Facing::North: return Facing::South;
    case Facing::South: return Facing::North;
    case Facing::East: return Facing::West;
    case Facing::West: return Facing::East;
  }
  return facing;
}

// Level rows count from the north and game y from the south, so the row is mirrored: with 2 rows,
// level y 0 becomes 1 and level y 1 becomes 0. The operands are made signed first, so a row past
// the end gives a negative number instead of wrapping.
std::int64_t game_y(const levels::LevelContent& level, const levels::LevelObject& object) {
  return static_cast<std::int64_t>(level.size.rows) - 1 - static_cast<std::int64_t>(object.y);
}

// Expects game coordinates, so y must already have gone through game_y.
bool is_solid(const LevelCells& cells, const GridCell& cell) {
  return cells.floor_cells.contains(cell) || cells.wall_cells.contains(cell);
}

// Meaningful for game objects alone: a hero's index counts in HeroKind, and the cast would turn it
// into an unrelated kind.
GameObjectKind game_kind(const levels::LevelObject& object) { return static_cast<GameObjectKind>(object.kind.index); }

bool is_boulder_or_crystal(const levels::LevelObject& object) {
  return object.kind.is(GameObjectKind::Boulder) || object.kind.is(GameObjectKind::Crystal);
}

// The turn a game object gets; none for the kinds that never turn.
std::optional<Facing> object_facing(const levels::LevelObject& object, std::int64_t y, std::uint64_t seed) {
  switch (game_kind(object)) {
    case GameObjectKind::Boulder:
    case GameObjectKind::Crystal:
    case GameObjectKind::Bush:
    case GameObjectKind::LilyPad:
    case GameObjectKind::SkipStone: {
      // The drawn index selects from this array, so reordering it would turn existing levels'
      // objects differently.
      static constexpr std::array<Facing, 4> kRandomFacings = {Facing::East, Facing::North, Facing::West,
                                                               Facing::South};
      // The draw depends on position and seed but not on kind, so a boulder and the lily-pad under
      // it in the same cell turn the same way. The seed is altered first so that the facing
      // doesn't use the very seed pick_variant gets.
      const double u = position_unit(object.x, y, object.z, seed ^ 0x9e3779b97f4a7c15ULL);
      return kRandomFacings[unit_index(u, 4)];
    }
    // Mirrors are written facing the other way from the level: one facing north gets the turn of
    // south, theta -90.
    case GameObjectKind::MagicMirror:
    case GameObjectKind::PlainMirror:
      return opposite(object.facing);
    case GameObjectKind::CrystalSkipStone:
    case GameObjectKind::Goblin:
    case GameObjectKind::Dragon:
    case GameObjectKind::Gem:
    case GameObjectKind::GemSlot:
      return object.facing;
    // Any facing the level gives for these kinds is ignored, and the template's own orientation
    // stays.
    default:
      return std::nullopt;
  }
}

Status write_hero(EntityBuilder& builder, const levels::LevelContent& level, const levels::LevelObject& object,
                  std::array<std::size_t, levels::kHeroKindCount>& made, std::vector<std::string>& textures) {
  const std::size_t kind = object.kind.index;
  const std::vector<HeroLook>& looks = hero_looks().at(kind);
  // The counter runs per kind and wraps: with two warrior looks, the third warrior gets the first
  // look again.
  const HeroLook& look = looks[made[kind] % looks.size()];
  ++made[kind];
  // A hero stands at the level's z as given; the sinking rules of object_height don't apply to it.
  const double y = static_cast<double>(game_y(level, object));
  auto index = new_entity(builder, "Guy", object.x, y, object.z, false);
  if (!index) return index.error();
  GameEntity& guy = builder.entities[*index];
  // One bit per hero kind: kind 0 gives 1, kind 1 gives 2, kind 2 gives 4.
  guy.properties.insert_or_assign("skill_flags", int_value(Int128{1} << kind));
  guy.properties.insert_or_assign("mesh", str_value(std::string(look.mesh)));
  guy.properties.insert_or_assign("materials", list_value(PropertyList(look.materials, str_value(""))));
  static constexpr std::array<const char*, 3> kTintNames = {"tint_color_a.x", "tint_color_a.y", "tint_color_a.z"};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string name = kTintNames[i];
    // Erasing removes both the value and its stored default, so nothing of this channel remains on
    // the Guy.
    if (!look.tint[i]) {
      erase_field(guy, name);
      continue;
    }
    // A value without a stored default had a zero one; it keeps it.
    const bool had_default = has_default(guy, name);
    guy.properties.insert_or_assign(name, float_value(*look.tint[i]));
    if (!had_default) guy.defaults.insert_or_assign(name, float_value(1.0));
  }
  // No look has a fourth tint channel, so this field goes for every hero.
  erase_field(guy, "tint_color_a.w");
  write_turn(guy, object.facing);
  // Matches the starting position and is written out even where a coordinate is zero.
  guy.properties.insert_or_assign("pre_move_position.x", float_value(object.x));
  guy.properties.insert_or_assign("pre_move_position.y", float_value(y));
  guy.properties.insert_or_assign("pre_move_position.z", float_value(object.z));
  // Names are appended without a check for repeats, so two heroes in the same look list its
  // textures twice.
  textures.insert(textures.end(), look.textures.begin(), look.textures.end());
  return {};
}

Status write_game_object(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                         const BuildContext& context, std::uint64_t seed, const levels::LevelObject& object,
                         std::vector<std::string>& textures) {
  const GameObjectKind kind = game_kind(object);
  const std::optional<levels::ObjectColor> color = template_color(object);
  const std::int64_t y = game_y(level, object);
  // Templates are keyed by colour and kind together. A missing pair is reported as an error before
  // anything is added to the builder.
  const auto source = context.object_templates.find({color, kind});
  if (source == context.object_templates.end()) return error("an object lost its template after the check");
  // An empty result means no variant applies, and the copy keeps its template's look.
  const auto look = pick_variant(color, kind, object.x, y, object.z, seed, context.variant_catalogues);
  const std::optional<Facing> facing = object_facing(object, y, seed);

  // Placed at the computed height, which can lie one below the object's z, down to -1.
  auto index = copy_template_entity(builder, source->second, object.x, static_cast<double>(y),
                                    object_height(level, cells, object), false);
  if (!index) return index.error();
  GameEntity& entity = builder.entities[*index];
  // An inverted gate differs from its template by this flag.
  if (kind == GameObjectKind::InvertedGate) entity.properties.insert_or_assign("notted", bool_value(true));
  if (look) object_look_components(*look, entity);
  // East and no facing at all end the same way: no turn fields and no default. Other facings also
  // record 1.0 as the default of orientation.w, which write_turn doesn't do and which heroes
  // therefore don't get here.
  if (facing && *facing != Facing::East) {
    write_turn(entity, *facing);
    entity.defaults.insert_or_assign("orientation.w", float_value(1.0));
  }
  // A variant's textures replace those known for the template; the two sets are never both added.
  // With neither, the list is left as it was.
  if (look) {
    textures.insert(textures.end(), look->textures.begin(), look->textures.end());
  } else if (const auto known = object_template(color, kind)) {
    textures.insert(textures.end(), known->textures.begin(), known->textures.end());
  }
  return {};
}

}  // namespace

bool object_sinks(const levels::LevelContent& level, const LevelCells& cells, const levels::LevelObject& object) {
  if (!is_boulder_or_crystal(object) || level.empty != levels::EmptyLook::Water || object.z != 0) return false;
  // The cell under z 0 is at height -1. In a level of 2 rows, a crystal at level (1, 1) looks at
  // cell (1, 0, -1).
  if (is_solid(cells, {object.x, game_y(level, object), -1})) return false;
  // Both positions are level coordinates here, so y is compared without flipping. The lily-pad may
  // come before or after the object in the list.
  for (const levels::LevelObject& other : level.objects) {
    if (other.kind.is(GameObjectKind::LilyPad) && other.x == object.x && other.y == object.y && other.z == 0) {
      return false;
    }
  }
  return true;
}

double object_height(const levels::LevelContent& level, const LevelCells& cells, const levels::LevelObject& object) {
  // In double: a sunken object at z 0 stands at -1, which unsigned z can't.
  const double z = static_cast<double>(object.z);
  if (object_sinks(level, cells, object)) return z - 1.0;
  // From here on only a skipping stone at z 1 can still be lowered; everything else keeps its z.
  if (!object.kind.is(GameObjectKind::SkipStone) || object.z != 1) return z;
  // A block at height 0 carries the stone, so this must be settled before looking for a boulder
  // that might sink beneath it.
  if (is_solid(cells, {object.x, game_y(level, object), 0})) return z;
  for (const levels::LevelObject& below : level.objects) {
    if (is_boulder_or_crystal(below) && below.x == object.x && below.y == object.y && below.z == 0) {
      // The stone follows what it lies on: if the boulder goes from 0 to -1, the stone goes from 1
      // to 0.
      return object_sinks(level, cells, below) ? z - 1.0 : z;
    }
  }
  return z;
}

// Entities come out in the order of the level's objects with currents left out, so their indices
// can differ from the object indices. On failure, the entities and textures already added stay in
// place.
Status write_objects(EntityBuilder& builder, const levels::LevelContent& level, const LevelCells& cells,
                     const BuildContext& context, std::uint64_t seed, std::vector<std::string>& textures) {
  // Counted afresh on each call, so a level's first hero of a kind gets that kind's first look.
  std::array<std::size_t, levels::kHeroKindCount> heroes_made{};
  for (const levels::LevelObject& object : level.objects) {
    if (object.kind.is(GameObjectKind::Current)) continue;
    Status made = object.kind.is_hero() ? write_hero(builder, level, object, heroes_made, textures)
                                        : write_game_object(builder, level, cells, context, seed, object, textures);
    if (!made) return made;
  }
  return {};
}

}  // namespace tessaloom::game
