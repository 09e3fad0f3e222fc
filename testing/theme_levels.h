// Template levels for the theme collectors, built in code: a small entity
// schema holding every member the collectors read, entity literals for
// still pieces and wall sets, and writers that put a level into a test
// package the way the game ships it (entities plus manifest), so a test can
// read it back through the real readers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/beach/island_bounds.h"
#include "game/entities/game_entity.h"
#include "game/schema/entity_schema.h"
#include "game/theme/game_level.h"
#include "game/theme/piece_readers.h"
#include "testing/game_files.h"

namespace tessaloom::testing {

// The base type, Inanimate and Wall_Set with the members the collectors
// read: positions, orientation, scale and tints as F32, entity_flags U32,
// mesh Str, materials Array(Str), group_id, entity_name, theta_target, and
// the wall set's dimensions, corner and bit count as I32 with its slots as
// Array(Num(I64)).
game::EntitySchema theme_entity_schema();

// What a still piece carries besides its mesh and place. Every number is
// exact in binary32, so a level written and read back is unchanged.
struct PieceLook {
  double scale_x = 1.0, scale_y = 1.0, scale_z = 1.0;
  // A turn about z as its quaternion's z and w (0 and 1: none).
  double turn_z = 0.0, turn_w = 1.0;
  std::vector<std::string> materials = {};
  std::int64_t flags = 0;
};

// An "Inanimate" of `mesh` at (x, y, z).
game::GameEntity inanimate(std::string mesh, double x, double y, double z, const PieceLook& look = {});

enum class WallOrigin { corner, position };

// A "Wall_Set" holding exactly `cells`, laid out over their bounding box
// with x fastest, then y, then z, 64 bits a slot, its lowest corner written
// either as "wall_data.corner.*" or as "position.*".
game::GameEntity wall_set(const std::vector<game::ThemeCell>& cells, WallOrigin origin = WallOrigin::corner);

// The level's entities as an entities file of `schema`'s types: each
// entity's fields named through the type's field table, a missing default
// as its kind's zero, written by encode_entities. An entity of id 0 gets
// its position in the list plus one.
ByteVector level_entities_bytes(const game::EntitySchema& schema, const std::vector<game::GameEntity>& entities);

// Adds data-common/NAME.entities and data-common/NAME.level_manifest (the
// textures and meshes in order, repeats kept).
void add_template_level(TestPackage& package, std::string_view name, const game::GameLevel& level,
                        const game::EntitySchema& schema);
void add_template_level(TestPackage& package, std::string_view name, const game::GameLevel& level);

// Cells of an ASCII map whose character is one of `marks`, at height z:
// the first row is the northmost (y = rows − 1), columns are x from 0.
std::vector<game::ThemeCell> map_cells(const std::vector<std::string>& rows, std::string_view marks, std::int64_t z);

}  // namespace tessaloom::testing

namespace tessaloom::testing {

// heroes1_18 as the garden collector needs it, drawn from this map ('#' a
// wall cell, every other character a floor cell under a parquet tile):
//
//   #######   f violet flower, p pot, v vine flowers, r pebble, t a tree
//   #fp..c#     too high to be a decoration, G a garden wall piece,
//   #t.G.v#     b and c border tiles 1M_A and Corner_C
//   #b..r.#
//   #######
//
// The first parquet tile in the file stands higher than all the others, so
// the representative is a later one.
extern const std::vector<std::string> kGardenMap;
game::GameLevel garden_template_level();

// double_the_fun: a digit is a column of that many wall cells from z = 0.
//
//   1331      blocks C on (1, 2) and (1, 1), D on (2, 1), a ruin top on
//   1332      (2, 2), grass on (1, 1), a flower on (3, 1), and a piece of
//   1111      an unlisted mesh on (2, 2)
extern const std::vector<std::string> kQuarryMap;
game::GameLevel quarry_template_level();

// The five island levels: each one plus-shaped island of ground cells
// around (2, 2) with its core there (ISLE_Core_F; ISLE_Core_A scaled three
// times in the snow level ricochet_v2), the rock column first among its
// rocks, a second rock, kelp and grass. The core of level i stands at
// kIslandHeights[i].
extern const std::vector<std::string> kIslandMap;
extern const std::array<double, 5> kIslandHeights;
std::map<std::string, game::GameLevel, std::less<>> island_template_levels();

}  // namespace tessaloom::testing

namespace tessaloom::testing {

// Island boxes for tests: the three rows the rules give (ISLE_Core_A,
// ISLE_Core_F, ISLE_Rocky_Column_A) and made-up ones for the fixture's
// other pieces, so no test rests on an estimated row of islands.json:
//   ISLE_Rocky_B (−0.25, −0.25, −0.5) to (0.25, 0.25, 0.125)
//   TER_DET_Kelp_A (−0.25, −0.25, −0.5) to (0.25, 0.25, 0)
//   TER_Grass_A (−0.25, −0.125, 0) to (0.25, 1.5, 0.25)
const game::IslandBoundsTable& island_test_bounds();

}  // namespace tessaloom::testing

namespace tessaloom::testing {

// buff_explorer as the planter collector needs it, from an ASCII map ('#' a
// planter cell, anything else empty). Each planter cell is a wall-set cell
// at z 0 with a centred hedge, a plowed field and vine flowers; each open
// side gets a straight wall turned to face it (outer face at 0.55, spanning
// the cell), a trim at z 2 (outer face at 0.55) and a vine wall; each L's
// outer corner gets a Corner_Out_A.
//
//   #..       a straight run of three along x, whose west end turns north
//   ###       into an L
extern const std::vector<std::string> kPlanterMap;
game::GameLevel planter_level(const std::vector<std::string>& ascii_map);

// A number as the game stores it: rounded to binary32.
inline double f32(double v) { return static_cast<double>(static_cast<float>(v)); }

}  // namespace tessaloom::testing
