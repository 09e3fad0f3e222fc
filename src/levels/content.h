// A level as data: the records of level formats 2 and 1, the enums inside
// them, the block looks that slab rows are written in, and the records that
// the derived block views produce. Plain records only; reading, writing,
// validating and upgrading live in their own files.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaloom::levels {

// --- enums, in index order (the index is part of the format) --------------

enum class EmptyLook : std::uint8_t { Void, Water };
enum class FloorKind : std::uint8_t { Cobblestone, Marble, Parquet };
enum class Facing : std::uint8_t { North, East, South, West };
enum class ObjectColor : std::uint8_t {
  Green, Blue, Purple, Orange, Gold, Yellow, Lime, Cyan, Magenta, Rose, Red, Brown, Grey,
};
enum class HeroKind : std::uint8_t {
  Warrior, SinglePush, Pull, Teleport, Protection, Transmute, Charm, TakeGems,
};
enum class GameObjectKind : std::uint8_t {
  Door, Boulder, Crystal, Bush, LilyPad, SkipStone, CrystalSkipStone, MagicMirror, PlainMirror,
  Goblin, Dragon, Gem, GemSlot, Gate, InvertedGate, MonsterGate, GemGate, Switch, Current,
};
// Format 1 only: chooses the default floor of an upgraded level.
enum class LevelStyle : std::uint8_t { Courtyard, WalledGarden };

inline constexpr std::size_t kEmptyLookCount = 2;
inline constexpr std::size_t kFloorKindCount = 3;
inline constexpr std::size_t kFacingCount = 4;
inline constexpr std::size_t kObjectColorCount = 13;
inline constexpr std::size_t kHeroKindCount = 8;
inline constexpr std::size_t kGameObjectKindCount = 19;
inline constexpr std::size_t kLevelStyleCount = 2;

// One hero kind or one game object kind; the two name sets don't overlap, so
// the JSON form is the bare name.
struct ObjectKind {
  enum class Group : std::uint8_t { Hero, GameObject };
  Group group = Group::Hero;
  std::uint8_t index = 0;  // within HeroKind or GameObjectKind

  static constexpr ObjectKind hero(HeroKind k) { return {Group::Hero, static_cast<std::uint8_t>(k)}; }
  static constexpr ObjectKind game_object(GameObjectKind k) {
    return {Group::GameObject, static_cast<std::uint8_t>(k)};
  }
  constexpr bool is_hero() const { return group == Group::Hero; }
  constexpr bool is(GameObjectKind k) const {
    return group == Group::GameObject && index == static_cast<std::uint8_t>(k);
  }
  friend constexpr bool operator==(ObjectKind, ObjectKind) = default;
};

// Layers, ordered: a spot holds at most one object of each.
enum class ObjectLayer : std::uint8_t { Current, Fixture, Gate, Standing };

// --- records of format 2 ---------------------------------------------------

struct Size {
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// One layer of blocks: `top` is the height of the blocks' upper surface; one
// string per level row, one character per cell (a look code or a space).
struct Slab {
  std::uint32_t top = 0;
  std::vector<std::string> rows;
  friend bool operator==(const Slab&, const Slab&) = default;
};

struct LevelObject {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  std::optional<ObjectColor> color;
  Facing facing = Facing::North;
  ObjectKind kind;
  friend bool operator==(const LevelObject&, const LevelObject&) = default;
};

// Optional members are unset when absent; there are no defaults inside the
// record (the editor supplies its own).
struct LevelContent {
  std::uint32_t format = 2;
  std::string id;
  std::string name;
  Size size;
  EmptyLook empty = EmptyLook::Void;
  std::optional<double> sun;
  std::optional<std::uint32_t> fog;
  std::optional<std::uint32_t> camera;
  std::optional<FloorKind> fill;
  std::vector<Slab> blocks;
  std::vector<LevelObject> objects;
  bool screenshot_auto = false;  // written `screenshotAuto`, only ever as true
  std::optional<std::string> screenshot;
  friend bool operator==(const LevelContent&, const LevelContent&) = default;
};

// --- records of format 1 ---------------------------------------------------

struct LevelObjectV1 {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::optional<ObjectColor> color;
  Facing facing = Facing::North;
  ObjectKind kind;
  friend bool operator==(const LevelObjectV1&, const LevelObjectV1&) = default;
};

struct LevelContentV1 {
  std::uint32_t format = 1;
  std::string id;
  std::string name;
  Size size;
  EmptyLook empty = EmptyLook::Void;
  std::optional<LevelStyle> style;  // absent means courtyard
  std::optional<double> sun;
  std::optional<std::uint32_t> fog;
  std::optional<std::uint32_t> camera;
  std::optional<FloorKind> fill;
  std::vector<std::string> base;  // ' ' empty, '.' floor, '#' wall
  std::optional<std::vector<std::string>> floors;
  std::optional<std::vector<std::string>> walls;
  std::vector<LevelObjectV1> objects;
  std::optional<std::string> screenshot;
  friend bool operator==(const LevelContentV1&, const LevelContentV1&) = default;
};

// --- block looks -----------------------------------------------------------

enum class BlockCategory : std::uint8_t { Floor = 0, Beach = 1, Wall = 2 };

// What a slab character stands for. For floors the variant is the FloorKind
// index; for beaches 0..3 (sand, green, tan, snow); for walls 0..7 are the
// tech tints, 8 planter, 9 cathedral, 11 temple, 12 quarry.
struct BlockLook {
  BlockCategory category = BlockCategory::Floor;
  std::uint8_t variant = 0;
  friend constexpr auto operator<=>(const BlockLook&, const BlockLook&) = default;
};

inline constexpr std::uint8_t kPlanterWall = 8;

struct BlockLookCode {
  char code;
  BlockLook look;
  std::string_view name;  // what the interface calls the look
};

// The 19 codes in table order; the first code of a look is its canonical one.
inline constexpr std::array<BlockLookCode, 19> kBlockLookCodes = {{
    {'c', {BlockCategory::Floor, 0}, "cobblestone"},
    {'m', {BlockCategory::Floor, 1}, "marble"},
    {'p', {BlockCategory::Floor, 2}, "parquet"},
    {'s', {BlockCategory::Beach, 0}, "beach"},
    {'g', {BlockCategory::Beach, 1}, "beach-green"},
    {'t', {BlockCategory::Beach, 2}, "beach-tan"},
    {'w', {BlockCategory::Beach, 3}, "beach-snow"},
    {'H', {BlockCategory::Wall, 8}, "planter"},
    {'C', {BlockCategory::Wall, 9}, "cathedral"},
    {'T', {BlockCategory::Wall, 0}, "tech"},
    {'S', {BlockCategory::Wall, 1}, "tech-stone"},
    {'R', {BlockCategory::Wall, 2}, "tech-rust"},
    {'E', {BlockCategory::Wall, 3}, "tech-red"},
    {'U', {BlockCategory::Wall, 4}, "tech-purple"},
    {'B', {BlockCategory::Wall, 5}, "tech-blue"},
    {'K', {BlockCategory::Wall, 6}, "tech-sky"},
    {'Y', {BlockCategory::Wall, 7}, "tech-cyan"},
    {'J', {BlockCategory::Wall, 11}, "temple"},
    {'Q', {BlockCategory::Wall, 12}, "quarry"},
}};

// --- records of the derived views ------------------------------------------

struct CellBlock {
  std::uint32_t top = 0;
  BlockLook look;
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};
// One cell's blocks, by top ascending, one per top.
using CellStack = std::vector<CellBlock>;

// A floor or beach block with nothing directly above it.
struct ExposedTop {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t top = 0;
  bool beach = false;
  std::uint8_t variant = 0;
  friend bool operator==(const ExposedTop&, const ExposedTop&) = default;
};

// Consecutive wall blocks of one wall kind in one cell. `base` is the lowest
// block's top minus 1, so -1 for a run that starts at top 0.
struct WallRun {
  std::int64_t base = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t top = 0;
  std::uint8_t variant = 0;
  bool covered = false;
  friend bool operator==(const WallRun&, const WallRun&) = default;
};

// --- names and tables ------------------------------------------------------

std::string_view empty_look_name(EmptyLook v);
std::string_view floor_kind_name(FloorKind v);
std::string_view facing_name(Facing v);
std::string_view object_color_name(ObjectColor v);
std::string_view hero_kind_name(HeroKind v);
std::string_view game_object_kind_name(GameObjectKind v);
std::string_view object_kind_name(ObjectKind v);
std::string_view level_style_name(LevelStyle v);

std::optional<EmptyLook> empty_look_from_name(std::string_view name);
std::optional<FloorKind> floor_kind_from_name(std::string_view name);
std::optional<Facing> facing_from_name(std::string_view name);
std::optional<ObjectColor> object_color_from_name(std::string_view name);
std::optional<LevelStyle> level_style_from_name(std::string_view name);
// Hero names first, then game object names.
std::optional<ObjectKind> object_kind_from_name(std::string_view name);

ObjectLayer object_layer(ObjectKind kind);

// Which colours a kind may carry: `required` kinds must have one of
// `allowed`; others may have none or one of `allowed` (empty: none at all).
struct ColorRule {
  bool required = false;
  std::span<const ObjectColor> allowed;
};
ColorRule color_rule(ObjectKind kind);

// The floor that a format-1 style puts on its floor cells.
FloorKind style_floor(LevelStyle style);

}  // namespace tessaloom::levels
