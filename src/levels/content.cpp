/*
 * Turns the level enums into their text names and back, and answers table questions about object
 * kinds: which layer a kind occupies, which colours it may carry and which floor a style implies.
 * The enum value is the array index in both directions: the name functions index straight into a
 * table, and the reverse functions scan the same table and cast the position found back to the
 * enum. A kind's group selects the hero or the game object table before its index means anything.
 * All the tables are constants, so the functions share no mutable state.
 */
#include "levels/content.h"

#include <array>

namespace tessaloom::levels {
namespace {

// Each name table follows the order of its enum in the header, so a new enumerator needs its name
// at the same position and a larger count. A name left out at the end would compile as an empty
// string, while a surplus name would not compile.
constexpr std::array<std::string_view, kEmptyLookCount> kEmptyNames = {"void", "water"};
constexpr std::array<std::string_view, kFloorKindCount> kFloorNames = {"cobblestone", "marble", "parquet"};
constexpr std::array<std::string_view, kFacingCount> kFacingNames = {"north", "east", "south", "west"};
constexpr std::array<std::string_view, kObjectColorCount> kColorNames = {
    "green", "blue", "purple", "orange", "gold", "yellow", "lime",
    "cyan", "magenta", "rose", "red", "brown", "grey"};
constexpr std::array<std::string_view, kHeroKindCount> kHeroNames = {
    "warrior", "single-push", "pull", "teleport", "protection", "transmute", "charm", "take-gems"};
constexpr std::array<std::string_view, kGameObjectKindCount> kGameObjectNames = {
    "door", "boulder", "crystal", "bush", "lily-pad", "skip-stone", "crystal-skip-stone",
    "magic-mirror", "plain-mirror", "goblin", "dragon", "gem", "gem-slot", "gate",
    "inverted-gate", "monster-gate", "gem-gate", "switch", "current"};
constexpr std::array<std::string_view, kLevelStyleCount> kStyleNames = {"courtyard", "walled-garden"};

template <class E, std::size_t N>
std::optional<E> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  // The comparison is exact and runs in index order: "marble" is found at 1 and becomes
  // FloorKind::Marble, while "Marble" gives nullopt.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

using C = ObjectColor;
// color_rule hands out spans over these colour arrays, so they need static storage that outlives
// the call.
constexpr std::array<ObjectColor, 4> kGateColors = {C::Green, C::Blue, C::Purple, C::Orange};
constexpr std::array<ObjectColor, 8> kDoorColors = {C::Gold, C::Orange, C::Yellow, C::Lime,
                                                    C::Green, C::Cyan, C::Blue, C::Magenta};
constexpr std::array<ObjectColor, 8> kBoulderColors = {C::Brown, C::Grey, C::Orange, C::Green,
                                                       C::Cyan, C::Blue, C::Purple, C::Magenta};
constexpr std::array<ObjectColor, 8> kCrystalColors = {C::Rose, C::Red, C::Orange, C::Green,
                                                       C::Cyan, C::Blue, C::Purple, C::Magenta};
constexpr std::array<ObjectColor, 4> kBushColors = {C::Green, C::Lime, C::Cyan, C::Blue};
constexpr std::array<ObjectColor, 8> kSkipStoneColors = {C::Magenta, C::Grey, C::Brown, C::Orange,
                                                         C::Yellow, C::Cyan, C::Blue, C::Purple};

}  // namespace


// The value serves directly as the index, so it must be a declared enumerator; the same holds for
// the name functions below.
std::string_view empty_look_name(EmptyLook v) { return kEmptyNames[static_cast<std::size_t>(v)]; }
std::string_view floor_kind_name(FloorKind v) { return kFloorNames[static_cast<std::size_t>(v)]; }
std::string_view facing_name(Facing v) { return kFacingNames[static_cast<std::size_t>(v)]; }
std::string_view object_color_name(ObjectColor v) { return kColorNames[static_cast<std::size_t>(v)]; }
std::string_view hero_kind_name(HeroKind v) { return kHeroNames[static_cast<std::size_t>(v)]; }
std::string_view game_object_kind_name(GameObjectKind v) {
  return kGameObjectNames[static_cast<std::size_t>(v)];
}
std::string_view object_kind_name(ObjectKind v) {
  // Index 0 is "warrior" in one group and "door" in the other, so the group has to be tested
  // first.
  return v.is_hero() ? kHeroNames[v.index] : kGameObjectNames[v.index];
}
std::string_view level_style_name(LevelStyle v) { return kStyleNames[static_cast<std::size_t>(v)]; }

std::optional<EmptyLook> empty_look_from_name(std::string_view n) { return find_name<EmptyLook>(kEmptyNames, n); }
std::optional<FloorKind> floor_kind_from_name(std::string_view n) { return find_name<FloorKind>(kFloorNames, n); }
std::optional<Facing> facing_from_name(std::string_view n) { return find_name<Facing>(kFacingNames, n); }
std::optional<ObjectColor> object_color_from_name(std::string_view n) {
  return find_name<ObjectColor>(kColorNames, n);
}
std::optional<LevelStyle> level_style_from_name(std::string_view n) {
  return find_name<LevelStyle>(kStyleNames, n);
}
std::optional<ObjectKind> object_kind_from_name(std::string_view n) {
  if (auto hero = find_name<HeroKind>(kHeroNames, n)) return ObjectKind::hero(*hero);
  if (auto thing = find_name<GameObjectKind>(kGameObjectNames, n)) return ObjectKind::game_object(*thing);
  return std::nullopt;
}

ObjectLayer object_layer(ObjectKind kind) {
  if (kind.is_hero()) return ObjectLayer::Standing;
  switch (static_cast<GameObjectKind>(kind.index)) {
    case GameObjectKind::Current:
      return ObjectLayer::Current;
    case GameObjectKind::Door:
    case GameObjectKind::LilyPad:
    case GameObjectKind::GemSlot:
    case GameObjectKind::Switch:
      return ObjectLayer::Fixture;
    case GameObjectKind::Gate:
    case GameObjectKind::InvertedGate:
    case GameObjectKind::MonsterGate:
    case GameObjectKind::GemGate:
      return ObjectLayer::Gate;
    // Boulders, mirrors, goblins, gems and the remaining kinds land here, as would a new
    // enumerator without a case of its own.
    default:
      return ObjectLayer::Standing;
  }
}

ColorRule color_rule(ObjectKind kind) {
  // An empty rule means that no colour is required and none is allowed.
  if (kind.is_hero()) return {};
  switch (static_cast<GameObjectKind>(kind.index)) {
    case GameObjectKind::Gate:
    case GameObjectKind::InvertedGate:
    case GameObjectKind::Switch:
      // These kinds need a colour, while the kinds in the cases below may go uncoloured.
      return {true, kGateColors};
    case GameObjectKind::Door:
      return {false, kDoorColors};
    case GameObjectKind::Boulder:
      return {false, kBoulderColors};
    case GameObjectKind::Crystal:
      return {false, kCrystalColors};
    case GameObjectKind::Bush:
      return {false, kBushColors};
    case GameObjectKind::SkipStone:
      return {false, kSkipStoneColors};
    default:
      return {};
  }
}

FloorKind style_floor(LevelStyle style) {
  // Parquet is not the default of either style.
  return style == LevelStyle::WalledGarden ? FloorKind::Marble : FloorKind::Cobblestone;
}

}  // namespace tessaloom::levels
