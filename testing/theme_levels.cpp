/*
 * Builds whole game levels in memory and encodes them as package entries. ASCII maps become cell
 * lists in map_cells, wall_set packs cells into a bit grid, and inanimate makes the loose pieces;
 * the level functions combine these. add_template_level then sends a level through
 * level_entities_bytes, which types and encodes it against a schema. Members set by the builders
 * have to be declared in theme_entity_schema under the same names, so the two change together.
 */
#include "testing/theme_levels.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <stdexcept>

#include "game/deploy/typed_entities.h"
#include "game/entities/decoded_entities.h"
#include "testing/entity_literal.h"

namespace tessaloom::testing {
namespace {

using game::NumberKind;

// Appends one member per character of `axes`, in that order: "orientation" with "xyzw" gives
// orientation.x, .y, .z and .w.
void add_xyz(std::vector<game::EntityMember>& members, std::string_view prefix, std::string_view axes,
             NumberKind kind) {
  for (const char axis : axes) members.push_back(entity_member(fmt::format("{}.{}", prefix, axis), game::num_kind(kind)));
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

}  // namespace

game::EntitySchema theme_entity_schema() {
  game::EntitySchema schema;
  game::EntityType base;
  base.version = 2;
  base.members.push_back(entity_member("entity_flags", game::num_kind(NumberKind::U32)));
  add_xyz(base.members, "position", "xyz", NumberKind::F32);
  add_xyz(base.members, "visual_position", "xyz", NumberKind::F32);
  add_xyz(base.members, "orientation", "xyzw", NumberKind::F32);
  add_xyz(base.members, "scale", "xyz", NumberKind::F32);
  add_xyz(base.members, "tint_color_a", "xyz", NumberKind::F32);
  add_xyz(base.members, "tint_color_b", "xyz", NumberKind::F32);
  base.members.push_back(entity_member("group_id", game::num_kind(NumberKind::I32)));
  base.members.push_back(entity_member("entity_name", game::str_kind()));
  // The empty name is the key of the base type. level_entities_bytes relies on it to leave this
  // type out of the file's type list.
  schema.types[""] = base;

  game::EntityType inanimate_type;
  inanimate_type.version = 4;
  inanimate_type.members = {entity_member("mesh", game::str_kind()),
                            entity_member("materials", game::array_kind(game::str_kind())),
                            entity_member("theta_target", game::num_kind(NumberKind::F32))};
  schema.types["Inanimate"] = inanimate_type;

  game::EntityType walls;
  walls.version = 7;
  add_xyz(walls.members, "wall_data.dimensions", "xyz", NumberKind::I32);
  add_xyz(walls.members, "wall_data.corner", "xyz", NumberKind::I32);
  walls.members.push_back(entity_member("wall_data.bits.count", game::num_kind(NumberKind::I32)));
  walls.members.push_back(
      entity_member("wall_data.bits.slots", game::array_kind(game::num_kind(NumberKind::I64))));
  schema.types["Wall_Set"] = walls;
  return schema;
}

game::GameEntity inanimate(std::string mesh, double x, double y, double z, const PieceLook& look) {
  EntityLiteral e = entity("Inanimate");
  e.set("mesh", std::move(mesh)).at(x, y, z);
  // A number is set only where it differs from its default, so {.scale_x = 0.5} adds scale.x and
  // no other scale or orientation property. Tests compare property maps directly, and a default
  // written out here would count as a difference.
  if (look.scale_x != 1.0) e.set("scale.x", look.scale_x, 1.0);
  if (look.scale_y != 1.0) e.set("scale.y", look.scale_y, 1.0);
  if (look.scale_z != 1.0) e.set("scale.z", look.scale_z, 1.0);
  if (look.turn_z != 0.0) e.set("orientation.z", look.turn_z);
  if (look.turn_w != 1.0) e.set("orientation.w", look.turn_w, 1.0);
  if (!look.materials.empty()) {
    game::PropertyList list;
    for (const std::string& m : look.materials) list.push_back(game::str_value(m));
    e.set("materials", game::list_value(std::move(list)));
  }
  if (look.flags != 0) e.set("entity_flags", static_cast<long long>(look.flags));
  return e;
}

game::GameEntity wall_set(const std::vector<game::ThemeCell>& cells, WallOrigin origin) {
  // The bounding box starts from cells.front(), so an empty list has to stop here.
  if (cells.empty()) fail("a wall set needs cells");
  game::ThemeCell lo = cells.front(), hi = cells.front();
  for (const auto& c : cells) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  // Both ends of the box are inclusive, hence the + 1. Cells with x from -3 to 5, y from -4 to 2
  // and z from -1 to 2 give 9 by 7 by 4, which is 252 bits; (252 + 63) / 64 rounds that up to 4
  // words.
  const std::int64_t dx = hi.x - lo.x + 1, dy = hi.y - lo.y + 1, dz = hi.z - lo.z + 1;
  const std::int64_t count = dx * dy * dz;
  std::vector<std::uint64_t> words(static_cast<std::size_t>((count + 63) / 64), 0);
  for (const auto& c : cells) {
    // Offsets from the low corner are never negative, so the division and remainder are plain. In
    // that 9 by 7 by 4 box, cell (0, -4, 2) has offsets (3, 0, 3) and index 3 + 9 * (0 + 7 * 3) =
    // 192, which is bit 0 of word 3. A repeated cell sets the same bit again and changes nothing.
    const std::int64_t i = (c.x - lo.x) + dx * ((c.y - lo.y) + dy * (c.z - lo.z));
    words[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
  }
  game::PropertyList slots;
  // The cast keeps the bit pattern, so a word whose bit 63 is set is stored as a negative slot.
  // The schema declares the slots as I64 to match.
  for (const std::uint64_t w : words) slots.push_back(game::int_value(static_cast<std::int64_t>(w)));
  EntityLiteral e = entity("Wall_Set");
  e.set("wall_data.dimensions.x", static_cast<long long>(dx))
      .set("wall_data.dimensions.y", static_cast<long long>(dy))
      .set("wall_data.dimensions.z", static_cast<long long>(dz))
      .set("wall_data.bits.count", static_cast<long long>(count))
      .set("wall_data.bits.slots", game::list_value(std::move(slots)));
  // A corner coordinate of zero is left out, while the position form hands all three coordinates
  // to at(). The bits are the same in both forms, being relative to the low corner.
  if (origin == WallOrigin::corner) {
    if (lo.x != 0) e.set("wall_data.corner.x", static_cast<long long>(lo.x));
    if (lo.y != 0) e.set("wall_data.corner.y", static_cast<long long>(lo.y));
    if (lo.z != 0) e.set("wall_data.corner.z", static_cast<long long>(lo.z));
  } else {
    e.at(static_cast<double>(lo.x), static_cast<double>(lo.y), static_cast<double>(lo.z));
  }
  return e;
}

ByteVector level_entities_bytes(const game::EntitySchema& schema, const std::vector<game::GameEntity>& entities) {
  game::DecodedEntities header;
  header.header_u16 = 0x0102;
  header.header_u64 = 0x1122334455667788;
  // Lists the named types with their versions, taking 1 for a type that has none.
  for (const auto& [name, type] : schema.types) {
    if (name.empty()) continue;
    header.types.push_back({name, type.version.value_or(1)});
  }
  // Literal entities carry id 0; a file needs each once.
  std::vector<game::GameEntity> numbered = entities;
  // The numbering works on a copy, so the caller's entities keep id 0. Three literals get ids 1, 2
  // and 3. An id already set is kept, so a caller mixing both kinds must choose ids that don't
  // equal another entity's position plus one.
  for (std::size_t i = 0; i < numbered.size(); ++i)
    if (numbered[i].id == 0) numbered[i].id = static_cast<std::uint32_t>(i + 1);
  auto typed = game::deploy::merge_level_entities(schema, numbered, header);
  if (!typed) fail("typing a template level: " + typed.error().text);
  auto bytes = game::encode_entities(schema, *typed);
  if (!bytes) fail("encoding a template level: " + bytes.error().text);
  return std::move(*bytes);
}

void add_template_level(TestPackage& package, std::string_view name, const game::GameLevel& level,
                        const game::EntitySchema& schema) {
  const ByteVector entities = level_entities_bytes(schema, level.entities);
  TestPackageEntry entry;
  entry.name = fmt::format("data-common/{}.entities", name);
  entry.data = entities;
  package.entries.push_back(std::move(entry));
  // The manifest is plain text, one name per line under its section heading. An empty list still
  // leaves its heading in place.
  std::string manifest = "[version 1]\n\n;;;;; textures\n";
  for (const auto& t : level.textures) manifest += t + "\n";
  manifest += "\n;;;;; meshes\n";
  for (const auto& m : level.meshes) manifest += m + "\n";
  package.entries.push_back(package_entry(fmt::format("data-common/{}.level_manifest", name), manifest));
}

void add_template_level(TestPackage& package, std::string_view name, const game::GameLevel& level) {
  add_template_level(package, name, level, theme_entity_schema());
}

std::vector<game::ThemeCell> map_cells(const std::vector<std::string>& rows, std::string_view marks, std::int64_t z) {
  std::vector<game::ThemeCell> cells;
  // Rows count down from the north: in kPlanterMap, with two rows, the "#" of row 0 lands on (0,
  // 1) and the "###" of row 1 on (0, 0) to (2, 0). Cells come out in reading order, and rows may
  // differ in length because the inner loop uses each line's own size.
  const auto n = static_cast<std::int64_t>(rows.size());
  for (std::int64_t row = 0; row < n; ++row) {
    const std::string& line = rows[static_cast<std::size_t>(row)];
    for (std::size_t col = 0; col < line.size(); ++col)
      if (marks.find(line[col]) != std::string_view::npos)
        cells.push_back({static_cast<std::int64_t>(col), n - 1 - row, z});
  }
  return cells;
}

}  // namespace tessaloom::testing

namespace tessaloom::testing {

const std::vector<std::string> kGardenMap = {
    "#######",
    "#fp..c#",
    "#t.G.v#",
    "#b..r.#",
    "#######",
};

game::GameLevel garden_template_level() {
  game::GameLevel level;
  auto& e = level.entities;
  e.push_back(wall_set(map_cells(kGardenMap, "#", 0)));
  // The floor lies one layer below the walls and uses the position form, so this level covers both
  // ways of writing the origin; its lowest cell is (1, 1, -1). The marks have to name each
  // non-wall character of the map, or that square would get pieces but no floor cell.
  e.push_back(wall_set(map_cells(kGardenMap, ".fpvrtbcG", -1), WallOrigin::position));
  // This has to be pushed before the loop to be the first parquet tile. Its square (1, 3) is the
  // map's 'f', which also gets an ordinary tile at height 0 below.
  e.push_back(inanimate("TER_TILE_Parquet_A_1x1m_A", 1, 3, 0.5));  // the odd one out
  const auto rows = static_cast<std::int64_t>(kGardenMap.size());
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::string& line = kGardenMap[static_cast<std::size_t>(row)];
    for (std::size_t col = 0; col < line.size(); ++col) {
      const double x = static_cast<double>(col), y = static_cast<double>(rows - 1 - row);
      // The first switch lays what covers the square, the second adds what stands on it. An 'f'
      // falls to the default here and gets parquet, then its flower; 'b' and 'c' get a border tile
      // in place of parquet, and 'G' gets its wall piece with no tile.
      switch (line[col]) {
        case '#': break;
        case 'G': e.push_back(inanimate("ARCH_EURO_Bldg_Wall_Garden_Straight_A", x + 0.125, y, 0.0)); break;
        case 'b': e.push_back(inanimate("TER_TILE_Marble_Pattern_Border_B_1M_A", x, y, 0.0)); break;
        case 'c': e.push_back(inanimate("TER_TILE_Marble_Pattern_Border_B_Corner_C", x, y, 0.0)); break;
        default: e.push_back(inanimate("TER_TILE_Parquet_A_1x1m_A", x, y, 0.0)); break;
      }
      switch (line[col]) {
        // The offsets are sums of powers of two, so they survive binary32 unchanged: the 'f' at
        // (1, 3) puts its flower at exactly (1.25, 2.875, 0.0625).
        case 'f': e.push_back(inanimate("FOL_Flower_Violet_A", x + 0.25, y - 0.125, 0.0625)); break;
        case 'p': e.push_back(inanimate("PROP_Garden_Pot_A", x, y + 0.25, 0.0)); break;
        case 'v':
          // A quaternion with z 1 and w 0 is a half turn about z.
          e.push_back(inanimate("FOL_DECI_Vine_Flowers_A", x + 0.25, y, 0.5, {.turn_z = 1.0, .turn_w = 0.0}));
          break;
        case 'r': e.push_back(inanimate("ISLE_StoneInsert_Pebble_B", x, y, 0.0, {.scale_x = 0.5})); break;
        case 't': e.push_back(inanimate("FOL_Tree_Garden_A", x, y, 3.5)); break;
        default: break;
      }
    }
  }
  // A hidden piece (bit 0 of its flags) is no piece at all.
  e.push_back(inanimate("PROP_Hidden_A", 2, 2, 0.0, {.flags = 1}));
  level.textures = {"garden-tex-a", "garden-tex-b"};
  level.meshes = {"TER_TILE_Parquet_A_1x1m_A"};
  return level;
}

const std::vector<std::string> kQuarryMap = {
    "1331",
    "1332",
    "1111",
};

game::GameLevel quarry_template_level() {
  game::GameLevel level;
  std::vector<game::ThemeCell> cells;
  const auto rows = static_cast<std::int64_t>(kQuarryMap.size());
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::string& line = kQuarryMap[static_cast<std::size_t>(row)];
    // A digit d stacks cells at z 0 to d - 1, so the first '3' of the top row gives (1, 2, 0), (1,
    // 2, 1) and (1, 2, 2). A '0' would add none.
    for (std::size_t col = 0; col < line.size(); ++col)
      for (std::int64_t z = 0; z < line[col] - '0'; ++z) cells.push_back({static_cast<std::int64_t>(col), rows - 1 - row, z});
  }
  auto& e = level.entities;
  e.push_back(wall_set(cells));
  e.push_back(inanimate("TER_MTN_Quarry_Block_C", 1, 2, 2.0));
  e.push_back(inanimate("TER_MTN_Quarry_Block_D", 2, 1, 2.0));
  e.push_back(inanimate("ARCH_ANCI_Ruins_Top_A", 2, 2, 3.0));
  e.push_back(inanimate("TER_Grass_A", 1.25, 1, 3.0));
  e.push_back(inanimate("TER_MTN_Quarry_Block_C", 1, 1, 2.5, {.scale_x = 1.5}));
  // PieceLook has no tint, so it is written straight into the properties. e.back() is the
  // stretched block C pushed just above; a push between the two lines would tint another piece.
  e.back().properties["tint_color_a.x"] = game::float_value(0.5);
  e.push_back(inanimate("FOL_Flower_Violet_A", 3, 1, 2.0));
  e.push_back(inanimate("TER_MTN_Unlisted_A", 2, 2, 2.0));
  level.textures = {"quarry-tex"};
  return level;
}

const std::vector<std::string> kIslandMap = {
    ".....",
    "..#..",
    ".###.",
    "..#..",
    ".....",
};

const std::array<double, 5> kIslandHeights = {0.0, -0.0625, 0.125, 0.25, 0.0};

std::map<std::string, game::GameLevel, std::less<>> island_template_levels() {
  std::map<std::string, game::GameLevel, std::less<>> levels;
  // The index ties a name to its height in kIslandHeights and to its texture. The returned map is
  // sorted by name, so walking it does not follow this order: mirror_12 comes first there but is
  // index 2 here.
  const char* names[5] = {"mundane_mirror", "mirror_3", "mirror_12", "ricochet_v2", "mirror_4"};
  for (int i = 0; i < 5; ++i) {
    game::GameLevel level;
    auto& e = level.entities;
    e.push_back(wall_set(map_cells(kIslandMap, "#", -1)));
    const bool snow = i == 3;
    // The snow level's smaller core is stretched on x and y to about the size of the other: its
    // box in island_test_bounds reaches 0.497 from the centre, and three times that is 1.491,
    // against 1.499 for ISLE_Core_F. Height is not scaled.
    e.push_back(inanimate(snow ? "ISLE_Core_A" : "ISLE_Core_F", 2, 2, kIslandHeights[static_cast<std::size_t>(i)],
                          {.scale_x = snow ? 3.0 : 1.0, .scale_y = snow ? 3.0 : 1.0, .materials = {"Isle_Sand_A"}}));
    e.push_back(inanimate("ISLE_Rocky_Column_A", 3.25, 2, -0.5, {.materials = {"Isle_Rock_A", "Isle_Sand_A"}}));
    e.push_back(inanimate("ISLE_Rocky_B", 2, 1.25, 0.0, {.materials = {"Isle_Rock_A"}}));
    e.push_back(inanimate("TER_DET_Kelp_A", 1.5, 2, -0.25));
    e.push_back(inanimate("TER_Grass_A", 2, 3.25, 0.0, {.turn_z = 1.0, .turn_w = 0.0}));
    level.textures = {fmt::format("island-tex-{}", i)};
    levels.emplace(names[i], std::move(level));
  }
  return levels;
}

}  // namespace tessaloom::testing

namespace tessaloom::testing {

// Rows are keyed by mesh and hold the low corner, then the high one. The meshes placed by
// island_template_levels all have a row. The table is built on the first call and lives until the
// program ends, so the reference stays valid.
const game::IslandBoundsTable& island_test_bounds() {
  static const game::IslandBoundsTable table = {
      {"ISLE_Core_A", {{-0.497, -0.497, -0.1}, {0.497, 0.497, -0.003}}},
      {"ISLE_Core_F", {{-1.499, -1.499, -0.1}, {1.499, 1.499, 0.0}}},
      {"ISLE_Rocky_Column_A", {{-0.517, -0.584, -1.05}, {0.519, 0.586, -0.005}}},
      {"ISLE_Rocky_B", {{-0.25, -0.25, -0.5}, {0.25, 0.25, 0.125}}},
      {"TER_DET_Kelp_A", {{-0.25, -0.25, -0.5}, {0.25, 0.25, 0.0}}},
      {"TER_Grass_A", {{-0.25, -0.125, 0.0}, {0.25, 1.5, 0.25}}},
  };
  return table;
}

}  // namespace tessaloom::testing

namespace tessaloom::testing {

const std::vector<std::string> kPlanterMap = {
    "#..",
    "###",
};

game::GameLevel planter_level(const std::vector<std::string>& ascii_map) {
  const std::vector<game::ThemeCell> cells = map_cells(ascii_map, "#", 0);
  // Neighbour lookups go by x and y alone, which is enough because the cells all lie at z 0.
  std::set<std::pair<std::int64_t, std::int64_t>> occupied;
  for (const auto& c : cells) occupied.insert({c.x, c.y});
  // A quaternion holds the sine and cosine of half the angle, so a quarter turn has 45 degrees'
  // value in both. It is rounded here because put rounds positions but passes the look through as
  // it is.
  const double h = f32(0.7071067811865476);
  // The quarter turns as stored quaternions (z, w).
  const std::array<std::array<double, 2>, 4> turn = {{{0.0, 1.0}, {h, h}, {1.0, 0.0}, {-h, h}}};
  const auto look = [&](unsigned k) { return PieceLook{.turn_z = turn[k][0], .turn_w = turn[k][1]}; };
  // Sides are numbered +x, +y, -x, -y, counterclockwise like the quarter turns above, so index s
  // means the same side in dirs, turn and trim_at. Reordering one table alone would turn pieces
  // the wrong way.
  const std::array<std::array<std::int64_t, 2>, 4> dirs = {{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

  game::GameLevel level;
  auto& e = level.entities;
  e.push_back(wall_set(cells));
  // Sums of a cell and a fraction are rounded as the game would store them.
  const auto put = [&](std::string mesh, double px, double py, double pz, const PieceLook& l = {}) {
    e.push_back(inanimate(std::move(mesh), f32(px), f32(py), f32(pz), l));
  };
  for (const auto& c : cells) {
    const auto x = static_cast<double>(c.x), y = static_cast<double>(c.y);
    // The hedge block's box centre is 0.243 off its origin on x.
    put("ARCH_EURO_Gardens_Hedge_Block_A", x - f32(0.25), y, 0.5);
    put("ARCH_EURO_Gardens_Vegetable_PlowedField_A", x, y, 0.25,
                          {.scale_x = 0.5, .scale_y = 0.5});
    put("FOL_DECI_Vine_Flowers_B", x - f32(0.5), y, 1.5);
    for (unsigned s = 0; s < 4; ++s) {
      // A side shared with another planter cell gets no wall, trim or vine. kPlanterMap has 4
      // cells and 16 sides, 6 of them shared, which leaves 10 open.
      if (occupied.contains({c.x + dirs[s][0], c.y + dirs[s][1]})) continue;
      // The straight wall runs along its local x with its depth 0.361 on
      // local y: unturned it lines +y and −y, a quarter turn puts it on ±x.
      const double depth = f32(0.361), face = f32(0.55);
      // The depth grows towards local +y, which a quarter turn points at -x. Sides 0 and 3
      // therefore start at the outer face and reach inwards, from 0.55 to 0.189 on side 0. Sides 1
      // and 2 start at the inner face, 0.55 - 0.361 = 0.189 from the centre, and reach out to
      // 0.55. The 0.5 offset along the side makes the wall span the cell.
      switch (s) {
        case 0: put("ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", x + face, y - 0.5, 0, look(1)); break;
        case 1: put("ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", x - 0.5, y + face - depth, 0); break;
        case 2: put("ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", x - face + depth, y - 0.5, 0, look(1)); break;
        default: put("ARCH_Academy_Greenhouse_Planter_Wall_B_1M_A", x - 0.5, y - face, 0, look(0)); break;
      }
      // The trim's outer face is its local max x, 0.581 off its origin;
      // turned by s it faces side s.
      const double back = f32(0.031);
      // Stepping back 0.031 from the centre, away from the side, brings the outer face to 0.581 -
      // 0.031 = 0.55, level with the wall.
      const std::array<std::array<double, 2>, 4> trim_at = {{{x - back, y}, {x, y - back}, {x + back, y}, {x, y + back}}};
      put("ARCH_MOR_Trim_A", trim_at[s][0], trim_at[s][1], 2.0, look(s));
      const double vine = f32(0.4375);
      // (s + 1) & 1 is 1 for sides 0 and 2 and 0 for sides 1 and 3, so the vine gets a quarter
      // turn on ±x and none on ±y.
      put("FOL_DECI_Vine_Wall_A", x + vine * static_cast<double>(dirs[s][0]),
                            y + vine * static_cast<double>(dirs[s][1]), 0.75, look((s + 1) & 1));
    }
    // An L's outer corner: the two open sides that meet beside two
    // planter neighbours on the other two.
    for (unsigned k = 0; k < 4; ++k) {
      // a and b are adjacent sides, na and nb the ones opposite them, with & 3 wrapping past side
      // 3. In kPlanterMap only (0, 0) passes, at k = 2: -x and -y are open, +x and +y are
      // planters. The end of a run has three open sides and never passes, and since the test fixes
      // all four sides, a cell gets at most one corner piece.
      const unsigned a = k, b = (k + 1) & 3, na = (k + 2) & 3, nb = (k + 3) & 3;
      const auto has = [&](unsigned s) { return occupied.contains({c.x + dirs[s][0], c.y + dirs[s][1]}); };
      if (has(a) || has(b) || !has(na) || !has(nb)) continue;
      // Corner_Out_A covers (0, 0) to (0.5, 0.5); turned by k − 0 it sits
      // in quadrant k, its corner at 0.55.
      const std::array<std::array<double, 2>, 4> at = {{{x + f32(0.05), y + f32(0.05)},
                                                        {x - f32(0.05), y + f32(0.05)},
                                                        {x - f32(0.05), y - f32(0.05)},
                                                        {x + f32(0.05), y - f32(0.05)}}};
      put("ARCH_Academy_Greenhouse_Planter_Wall_B_Corner_Out_A", at[k][0], at[k][1], 0, look(k));
    }
  }
  level.textures = {"planter-soil", "planter-wall"};
  level.meshes = {"ARCH_MOR_Trim_A"};
  return level;
}

}  // namespace tessaloom::testing
