/*
 * Builds small hand-written levels and holds the results against values worked out apart from the
 * builder: whole entity texts, exact ids, the ocean's grid and the calls made to the theme
 * builders. Each test makes its own level and context and passes them to build_level_entities, so
 * no state runs from one test to the next. The entities come in a set order, first the level-wide
 * ones, then the grids, the objects, the ocean if there is one, the tiles, and the details and
 * walls. Several checks pick entities by index and rely on that order.
 */
#include "game/conversion/level_build.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "game/theme/detail_lists.h"
#include "testing/built_level_text.h"
#include "testing/conversion_context.h"
#include "testing/fake_themes.h"
#include "testing/level_samples.h"

namespace tessaloom::game {
namespace {

// Expected entities worked out by hand (in python3) from the rules for
// tiles, wall pieces and the position random; ids are left out, as the
// details between tiles and walls take theirs first.
constexpr const char* kYardTiles = R"(Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_B_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_1x1m_A")
  position.x = Float(1.0)
  position.y = Float(2.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(1.0)
  visual_position.y = Float(2.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_B_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_1x1m_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(0.7071067690849304)
  position.y = Float(1.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.y = Float(1.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_B")
  position.x = Float(1.0)
  position.y = Float(1.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(1.0)
  visual_position.y = Float(1.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  position.x = Float(2.0)
  position.y = Float(1.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(2.0)
  visual_position.y = Float(1.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(1.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(1.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(-0.7071067690849304)
  position.x = Float(2.0)
  position.z = Float(0.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(2.0)
  visual_position.z = Float(0.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
)";
// The six tiles of the 3 x 2 yard, from the north row down and west to east in a row, so the first
// is at (0, 1) and has no position.x, because a zero coordinate is not written. The height is the
// layer's top plus 0.01, here 1 + 0.01. All six touch the edge and take a border mesh turned to
// suit their side: the four corners stand at 90, 0, 180 and -90 degrees. A turn is stored as the
// cosine and sine of half its angle, which gives 0.7071 for a quarter turn.
constexpr const char* kOpenYardTiles = R"(Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(0.7071067690849304)
  position.y = Float(1.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.y = Float(1.0)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_B")
  position.x = Float(1.0)
  position.y = Float(1.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(1.0)
  visual_position.y = Float(1.0)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  position.x = Float(2.0)
  position.y = Float(1.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(2.0)
  visual_position.y = Float(1.0)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_B")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(1.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(1.0)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("GameFloor_Cobblestone_Border_A_Blend_A")])
  mesh = Str("TER_TILE_Cobblestone_A_Border_Double_Corner_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(-0.7071067690849304)
  position.x = Float(2.0)
  position.z = Float(1.01)
  scale.z = Float(1.141868)
  visual_position.x = Float(2.0)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.z = Float(1.0)
)";
// The pieces come layer by layer: the cathedral block's, the lower T block, the temple block's
// two, then the T block above. The cathedral walls start at the south-west corner of cell (0, 2),
// at (-0.5, 1.5), and go round anticlockwise, each followed by its rail. A rail stands 0.43 out
// from the cell's middle and is shifted along the side by half its scale, 0.829266012 / 2 =
// 0.414633006; the first one's y is 2 - 0.43 = 1.57. The four columns follow, each with its spire.
constexpr const char* kYardWalls = R"(Inanimate
  entity_flags = Int(512)
  materials = List([Str("Tile_Simple_A_Wet_Blend_A_WorldUVs_A")])
  mesh = Str("ISLE_Core_D")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(-0.7071067690849304)
  position.y = Float(2.0)
  position.z = Float(1.0)
  scale.x = Float(0.5)
  scale.y = Float(0.5)
  scale.z = Float(0.0564561337)
  tint_color_a.x = Float(0.0619984791)
  tint_color_a.y = Float(0.033813972)
  tint_color_a.z = Float(0.0198483113)
  tint_color_b.x = Float(0.0537826642)
  tint_color_b.y = Float(0.0328400694)
  tint_color_b.z = Float(0.0213329382)
  visual_position.y = Float(2.0)
  visual_position.z = Float(1.0)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("StoneWall_C_Mossy_Blend"), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Wall_Base_A_1M_A")
  position.x = Float(-0.5)
  position.y = Float(1.5)
  scale.y = Float(0.632191181)
  scale.z = Float(1.03512347)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(1.5)
  default orientation.w = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_EURO_Castle_Rail_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(-0.7071067690849304)
  position.x = Float(-0.41463300585746765)
  position.y = Float(1.57)
  position.z = Float(1.01)
  scale.x = Float(0.829266012)
  scale.y = Float(0.829266012)
  scale.z = Float(0.829266012)
  tint_color_a.x = Float(0.0537826642)
  tint_color_a.y = Float(0.047081627)
  tint_color_a.z = Float(0.0447691716)
  visual_position.x = Float(-0.41463300585746765)
  visual_position.y = Float(1.57)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("StoneWall_C_Mossy_Blend"), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Wall_Base_A_1M_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(0.7071067690849304)
  position.x = Float(0.5)
  position.y = Float(1.5)
  scale.y = Float(0.632191181)
  scale.z = Float(1.03512347)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(0.5)
  visual_position.y = Float(1.5)
  default orientation.w = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_EURO_Castle_Rail_A")
  position.x = Float(0.43)
  position.y = Float(1.5853669941425323)
  position.z = Float(1.01)
  scale.x = Float(0.829266012)
  scale.y = Float(0.829266012)
  scale.z = Float(0.829266012)
  tint_color_a.x = Float(0.0537826642)
  tint_color_a.y = Float(0.047081627)
  tint_color_a.z = Float(0.0447691716)
  visual_position.x = Float(0.43)
  visual_position.y = Float(1.5853669941425323)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("StoneWall_C_Mossy_Blend"), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Wall_Base_A_1M_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(0.5)
  position.y = Float(2.5)
  scale.y = Float(0.632191181)
  scale.z = Float(1.03512347)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(0.5)
  visual_position.y = Float(2.5)
  default orientation.w = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_EURO_Castle_Rail_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(0.7071067690849304)
  position.x = Float(0.41463300585746765)
  position.y = Float(2.43)
  position.z = Float(1.01)
  scale.x = Float(0.829266012)
  scale.y = Float(0.829266012)
  scale.z = Float(0.829266012)
  tint_color_a.x = Float(0.0537826642)
  tint_color_a.y = Float(0.047081627)
  tint_color_a.z = Float(0.0447691716)
  visual_position.x = Float(0.41463300585746765)
  visual_position.y = Float(2.43)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("StoneWall_C_Mossy_Blend"), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Wall_Base_A_1M_A")
  orientation.w = Float(0.7071067690849304)
  orientation.z = Float(-0.7071067690849304)
  position.x = Float(-0.5)
  position.y = Float(2.5)
  scale.y = Float(0.632191181)
  scale.z = Float(1.03512347)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(2.5)
  default orientation.w = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_EURO_Castle_Rail_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(-0.43)
  position.y = Float(2.4146330058574677)
  position.z = Float(1.01)
  scale.x = Float(0.829266012)
  scale.y = Float(0.829266012)
  scale.z = Float(0.829266012)
  tint_color_a.x = Float(0.0537826642)
  tint_color_a.y = Float(0.047081627)
  tint_color_a.z = Float(0.0447691716)
  visual_position.x = Float(-0.43)
  visual_position.y = Float(2.4146330058574677)
  visual_position.z = Float(1.01)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str(""), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_B")
  position.x = Float(0.5)
  position.y = Float(2.5)
  scale.x = Float(0.660386145)
  scale.y = Float(0.660386145)
  scale.z = Float(0.43254444)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(0.5)
  visual_position.y = Float(2.5)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_A_Spire_A")
  position.x = Float(0.5)
  position.y = Float(2.5)
  position.z = Float(1.08)
  scale.x = Float(0.418828249)
  scale.y = Float(0.418828249)
  scale.z = Float(0.528463244)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  visual_position.x = Float(0.5)
  visual_position.y = Float(2.5)
  visual_position.z = Float(1.08)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str(""), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_B")
  position.x = Float(-0.5)
  position.y = Float(2.5)
  scale.x = Float(0.660386145)
  scale.y = Float(0.660386145)
  scale.z = Float(0.43254444)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(2.5)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_A_Spire_A")
  position.x = Float(-0.5)
  position.y = Float(2.5)
  position.z = Float(1.08)
  scale.x = Float(0.418828249)
  scale.y = Float(0.418828249)
  scale.z = Float(0.528463244)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(2.5)
  visual_position.z = Float(1.08)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str(""), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_B")
  position.x = Float(-0.5)
  position.y = Float(1.5)
  scale.x = Float(0.660386145)
  scale.y = Float(0.660386145)
  scale.z = Float(0.43254444)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(1.5)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_A_Spire_A")
  position.x = Float(-0.5)
  position.y = Float(1.5)
  position.z = Float(1.08)
  scale.x = Float(0.418828249)
  scale.y = Float(0.418828249)
  scale.z = Float(0.528463244)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  visual_position.x = Float(-0.5)
  visual_position.y = Float(1.5)
  visual_position.z = Float(1.08)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str(""), Str("Stone_Trim_Water_A_Moss_Blend_A")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_B")
  position.x = Float(0.5)
  position.y = Float(1.5)
  scale.x = Float(0.660386145)
  scale.y = Float(0.660386145)
  scale.z = Float(0.43254444)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  tint_color_b.x = Float(0.11069306)
  tint_color_b.y = Float(0.0874426067)
  tint_color_b.z = Float(0.0783382952)
  visual_position.x = Float(0.5)
  visual_position.y = Float(1.5)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("")])
  mesh = Str("ARCH_Cathedral_Buttress_Column_A_Spire_A")
  position.x = Float(0.5)
  position.y = Float(1.5)
  position.z = Float(1.08)
  scale.x = Float(0.418828249)
  scale.y = Float(0.418828249)
  scale.z = Float(0.528463244)
  tint_color_a.x = Float(0.116788507)
  tint_color_a.y = Float(0.10793034)
  tint_color_a.z = Float(0.104853615)
  visual_position.x = Float(0.5)
  visual_position.y = Float(1.5)
  visual_position.z = Float(1.08)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(100663808)
  materials = List([Str("")])
  mesh = Str("ARCH_TECH_Block_1x1M_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(2.0)
  position.y = Float(2.0)
  position.z = Float(0.5)
  tint_color_a.x = Float(0.18596746)
  tint_color_a.y = Float(0.118991159)
  tint_color_a.z = Float(0.10848318)
  visual_position.x = Float(2.0)
  visual_position.y = Float(2.0)
  visual_position.z = Float(0.5)
  default orientation.w = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("Base_Rock_B")])
  mesh = Str("ARCH_DRAG_A")
  position.z = Float(-0.1)
  scale.x = Float(1.0012821)
  scale.y = Float(1.04364204)
  scale.z = Float(1.07687652)
  tint_color_a.x = Float(0.232455835)
  tint_color_a.y = Float(0.232455835)
  tint_color_a.z = Float(0.232455835)
  tint_color_b.x = Float(0.0355051756)
  tint_color_b.y = Float(0.0355051756)
  tint_color_b.z = Float(0.0355051756)
  visual_position.z = Float(-0.1)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(512)
  materials = List([Str("Base_Rock_B"), Str("Base_Rock_B"), Str("Base_Rock_B")])
  mesh = Str("ARCH_DRAG_TempleTop_A_Solo")
  position.z = Float(1.0)
  scale.x = Float(1.01281369)
  scale.y = Float(0.9998402)
  scale.z = Float(0.511040926)
  tint_color_a.x = Float(0.232455835)
  tint_color_a.y = Float(0.232455835)
  tint_color_a.z = Float(0.232455835)
  tint_color_b.x = Float(0.0355051756)
  tint_color_b.y = Float(0.0355051756)
  tint_color_b.z = Float(0.0355051756)
  visual_position.z = Float(1.0)
  default orientation.w = Float(1.0)
  default scale.x = Float(1.0)
  default scale.y = Float(1.0)
  default scale.z = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
  default tint_color_b.x = Float(1.0)
  default tint_color_b.y = Float(1.0)
  default tint_color_b.z = Float(1.0)
Inanimate
  entity_flags = Int(100663808)
  materials = List([Str("")])
  mesh = Str("ARCH_TECH_Block_1x1M_A")
  orientation.w = Float(-4.371138828673793e-08)
  orientation.z = Float(1.0)
  position.x = Float(2.0)
  position.y = Float(2.0)
  position.z = Float(1.5)
  tint_color_a.x = Float(0.18596746)
  tint_color_a.y = Float(0.118991159)
  tint_color_a.z = Float(0.10848318)
  visual_position.x = Float(2.0)
  visual_position.y = Float(2.0)
  visual_position.z = Float(1.5)
  default orientation.w = Float(1.0)
  default tint_color_a.x = Float(1.0)
  default tint_color_a.y = Float(1.0)
  default tint_color_a.z = Float(1.0)
)";

// A 3 x 3 void level: cobblestone at top 0 under a lone cathedral block,
// two stacked T blocks and a temple block, with a warrior in the middle.
levels::LevelContent walled_yard() {
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 3};
  // Each layer is its top height and its rows, north row first, while built positions count y from
  // the south. Row 0 of three is therefore y = 2: the C stands at (0, 2), the T at (2, 2) in both
  // layers, and the J from row 2 at (0, 0). The blocks cover three of the nine floor cells, which
  // leaves the six tiles of kYardTiles.
  level.blocks = {{0, {"ccc", "ccc", "ccc"}}, {1, {"C T", "   ", "J  "}}, {2, {"  T", "   ", "   "}}};
  levels::LevelObject warrior;
  warrior.kind = levels::ObjectKind::hero(levels::HeroKind::Warrior);
  // Object cells count rows from the north as the layers do; the middle of a 3 x 3 level is row 1
  // either way. The height stays at its default, as the floor's top here is 0.
  warrior.x = 1;
  warrior.y = 1;
  level.objects = {warrior};
  return level;
}

// The text opens with the id, then a space and the type name, so cutting after the first space
// leaves a text that starts with the type, as the expected strings do. Without a space find gives
// npos, and npos + 1 wraps to 0, which keeps the whole text.
std::string without_id(const GameEntity& entity) {
  const std::string text = tessaloom::testing::entity_text(entity);
  return text.substr(text.find(' ') + 1);
}

// An empty list gives false, and an empty prefix would fit any name.
bool starts_with_any(std::string_view mesh, std::initializer_list<std::string_view> prefixes) {
  for (const std::string_view prefix : prefixes)
    if (mesh.starts_with(prefix)) return true;
  return false;
}

TEST(BuildLevelGolden, WalledYardTilesWallsAndTempleTop) {
  // This context brings no theme builders. The yard's cobblestone and its C, T and J blocks need
  // none, so the build goes through; a level with themed looks would be refused, as the last test
  // shows.
  const BuildOutcome outcome = build_level_entities(walled_yard(), tessaloom::testing::conversion_context());
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome));
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);
  std::string tiles;
  std::string walls;
  // The index of the first tile, set while tiles is still empty. Zero doubles as not found, since
  // the level-wide entities come first, and the ASSERT_GT below stops the test before first_tile -
  // 1 could wrap round.
  std::size_t first_tile = 0;
  // The loop checks every id by its place in the list. Entities 0 to 4 have the numbers 1 to 5,
  // and entity 5 has 7, since the fog's number is used up even when there is no fog. After that
  // one gap the numbers run on unbroken to the end.
  for (std::size_t i = 0; i < built.entities.size(); ++i) {
    const GameEntity& entity = built.entities[i];
    // Settings to Wind take 1 to 5, the absent Fog 6, the grids 7 and 8.
    EXPECT_EQ(entity.id, 0x30900000u + (i < 5 ? i + 1 : i + 2)) << i;
    const PropertyValue* mesh = entity_property(entity, "mesh");
    // The type is asked for as well as the mesh, so an object that carries a mesh of its own does
    // not slip into the tile or wall text. The null check has to come before the value is read.
    if (mesh == nullptr || entity.type_name != "Inanimate") continue;
    const auto& name = std::get<std::string>(mesh->value);
    // Appending in build order makes the two texts check the order and number of the pieces as
    // well as their fields. A mesh with neither kind of prefix, such as FOL_FORE_Monstera_A, is
    // left out of both and only looked at in the second loop.
    if (name.starts_with("TER_TILE_")) {
      if (tiles.empty()) first_tile = i;
      tiles += without_id(entity);
    } else if (starts_with_any(name, {"ARCH_", "ISLE_"})) {
      walls += without_id(entity);
    }
  }
  // The match is exact to the last digit. A half turn, for example, has orientation.w =
  // -4.371138828673793e-08, the single-precision cosine of 90 degrees, and not 0, so doing the
  // same sum in double precision would already break the comparison.
  EXPECT_EQ(tiles, kYardTiles);
  EXPECT_EQ(walls, kYardWalls);
  // The walls guide leaf piles onto the floor beside them, and the open
  // temple top grows its plants.
  std::size_t piles = 0;
  std::size_t plants = 0;
  for (const GameEntity& entity : built.entities) {
    const PropertyValue* mesh = entity_property(entity, "mesh");
    if (mesh == nullptr) continue;
    const auto& name = std::get<std::string>(mesh->value);
    plants += name == "FOL_FORE_Monstera_A";
    // piles goes up once for every edge or corner piece that has this mesh, so one entity can
    // count more than once when two rules share a mesh. The total only tells none from some, which
    // is how it is used below.
    for (const TerrainRule& rule : cobblestone_floor_details()) {
      if (rule.kind != TerrainKind::Edge && rule.kind != TerrainKind::Corner) continue;
      for (const ThemePiece& piece : rule.pieces) piles += piece.mesh == name;
    }
  }
  EXPECT_GT(piles, 0u);
  // An upper bound only: the one open temple top may hold a single such plant, and none at all
  // passes too.
  EXPECT_LE(plants, 1u);
  ASSERT_GT(first_tile, 0u);
  EXPECT_EQ(built.entities[first_tile - 1].type_name, "Guy");
}


TEST(BuildLevelGolden, OpenYardTilesAndLooseDetailsAfterTheIdGaps) {
  // 3 x 2 cobblestone at top 1, a warrior facing west; no sun, fog or camera.
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 2};
  level.blocks = {{1, {"ccc", "ccc"}}};
  levels::LevelObject warrior;
  warrior.kind = levels::ObjectKind::hero(levels::HeroKind::Warrior);
  // The floor's top is 1, so the warrior stands at z = 1. Its column and row stay at their
  // defaults, which put it on the north-west cell.
  warrior.z = 1;
  warrior.facing = levels::Facing::West;
  level.objects = {warrior};
  const BuildOutcome outcome = build_level_entities(level, tessaloom::testing::conversion_context());
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome));
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);
  // Seven entities come before the tiles and there are six tiles, 7 + 6 = 13. The list may be
  // longer, since loose details follow, but a shorter one would be read past its end in the loop
  // below.
  ASSERT_GE(built.entities.size(), 13u);
  // Settings to Wind, the Fog's gap, the floor grid, the empty wall grid's
  // gap, the warrior, then the six tiles.
  const std::vector<std::uint32_t> first_ids = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15};
  // first_ids pairs with the entities by index: 0 to 4 have 1 to 5, entity 5, the floor grid, has
  // 7, entity 6, the warrior, has 9, and the tiles, entities 7 to 12, have 10 to 15. A fog or grid
  // that is not made still uses up its number; in the walled yard 8 went to a real wall grid. A
  // level that sets no sun or camera still fills 1 to 5.
  std::string tiles;
  for (std::size_t i = 0; i < first_ids.size(); ++i) {
    EXPECT_EQ(built.entities[i].id, kEntityIdBase | first_ids[i]) << i;
    if (i >= 7) tiles += without_id(built.entities[i]);
  }
  EXPECT_EQ(built.entities[6].type_name, "Guy");
  EXPECT_EQ(tiles, kOpenYardTiles);
  // Without a wall in the layer the details are leaves and pebbles strewn
  // loose, never piles along walls or in corners.
  for (std::size_t i = first_ids.size(); i < built.entities.size(); ++i) {
    const std::string& mesh = std::get<std::string>(entity_property(built.entities[i], "mesh")->value);
    bool loose = false;
    for (const TerrainRule& rule : cobblestone_floor_details()) {
      // A mesh passes if at least one loose rule has it, whatever the other rules hold; |= keeps
      // an earlier match. With no details at all the outer loop does not run and the test passes.
      for (const ThemePiece& piece : rule.pieces) loose |= rule.kind == TerrainKind::Loose && piece.mesh == mesh;
    }
    EXPECT_TRUE(loose) << mesh;
  }
}

TEST(BuildLevelGolden, WaterLevelsGetTheirOceanAfterTheObjects) {
  // 3 x 2 at 60 degrees, a warrior on a cobblestone block, a current
  // facing north on the open water beside it: worked in python3, the camera
  // sees inside the margin, so the ocean is 27 x 26 from (-12, -12).
  levels::LevelContent level;
  level.id = "a";
  level.size = {3, 2};
  level.empty = levels::EmptyLook::Water;
  level.camera = 60;
  // With a fog set, number 6 goes to a real entity, so the places shift by one against the open
  // yard: entities 0 to 5 have 1 to 6, the floor grid is entity 6 with 7, the empty wall grid
  // skips 8, and the warrior is entity 7 with 9.
  level.fog = 100;
  level.sun = 6.0;
  // The first row is the north one, so the c is at (0, 1) in built positions. Both objects leave
  // their row at its default, that same north row, which puts the warrior on the block and the
  // current at (1, 1).
  level.blocks = {{1, {"c  ", "   "}}};
  levels::LevelObject warrior;
  warrior.kind = levels::ObjectKind::hero(levels::HeroKind::Warrior);
  warrior.z = 1;
  levels::LevelObject current;
  current.kind = levels::ObjectKind::game_object(levels::GameObjectKind::Current);
  current.x = 1;
  current.facing = levels::Facing::North;
  level.objects = {warrior, current};
  const BuildOutcome outcome = build_level_entities(level, tessaloom::testing::conversion_context());
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome)) << tessaloom::testing::build_outcome_text(outcome);
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);
  ASSERT_GE(built.entities.size(), 10u);
  EXPECT_EQ(built.entities[7].type_name, "Guy");
  const GameEntity& ocean = built.entities[8];
  // The ocean comes directly after the warrior and has the next number, 10. The current has
  // neither an entity nor a number of its own in between; it shows in the ocean's values instead.
  ASSERT_EQ(ocean.type_name, "Ocean_Map");
  EXPECT_EQ(ocean.id, kEntityIdBase | 10u);
  // The margin is 12 cells on every side: 3 + 2 * 12 = 27 across and 2 + 2 * 12 = 26 from south to
  // north, and 27 * 26 = 702. The corner is the south-west cell, so x runs from -12 to 14 and y
  // from -12 to 13.
  EXPECT_EQ(entity_property_int(ocean, "grid.corner.x"), -12);
  EXPECT_EQ(entity_property_int(ocean, "grid.corner.y"), -12);
  EXPECT_EQ(entity_property_int(ocean, "grid.squares_x"), 27);
  EXPECT_EQ(entity_property_int(ocean, "grid.squares_y"), 26);
  EXPECT_EQ(entity_property_int(ocean, "grid.num_squares"), 702);
  const auto& values = std::get<PropertyList>(entity_property(ocean, "ocean_values")->value);
  // The values carry no positions, so their count must match num_squares for an index to name a
  // cell.
  ASSERT_EQ(values.size(), 702u);
  // The values run west to east, then row by row to the north, so a step north adds 27. The
  // current's index is 13 + 27 * 13 = 364, and it holds 9. Every other square holds 1, also index
  // 363, the cell (0, 1) under the cobblestone block: the ocean is not cut out under land.
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The current's cell (1, 1) is index (1 + 12) + 27 * (1 + 12).
    EXPECT_EQ(std::get<Int128>(values[i].value), i == 13 + 27 * 13 ? 9 : 1) << i;
  }
  // The tiles follow the ocean. This lone cell takes the plain 1x1m mesh, not one of the border
  // meshes that the cells of the open yard get.
  EXPECT_EQ(entity_property(built.entities[9], "mesh")->value,
            PropertyValue{str_value("TER_TILE_Cobblestone_A_1x1m_A")}.value);
  const auto ocean_texture = std::find(built.textures.begin(), built.textures.end(), "Ocean_A-normal");
  EXPECT_NE(ocean_texture, built.textures.end());

  // The same level is built again without its water, and the current that was placed on it goes
  // too. Camera, fog, sun and block stay, so the missing ocean comes down to these two changes.
  level.empty = levels::EmptyLook::Void;
  level.objects = {warrior};
  const BuildOutcome dry = build_level_entities(level, tessaloom::testing::conversion_context());
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(dry));
  for (const GameEntity& entity : std::get<BuiltLevel>(dry).entities) EXPECT_NE(entity.type_name, "Ocean_Map");
}

// The small yard with its planter, on water, with a marble cell, a beach
// cell and a quarry block: every theme builder once.
levels::LevelContent themed_yard() {
  levels::LevelContent level = tessaloom::testing::small_level();
  level.size = {4, 2};
  level.empty = levels::EmptyLook::Water;
  // By rows from the north, the m is at (3, 1) and the s at (1, 0), and one layer up the H is at
  // (2, 1) and the Q at (3, 0). The calls expected in the next test name these cells: garden for
  // m, beach for s, planter for H, quarry for Q. The last test replaces the second row of the
  // first layer by index, so the s has to stay in that row.
  level.blocks = {{0, {"cccm", "cscc"}}, {1, {"  H ", "   Q"}}};
  return level;
}

TEST(BuildLevelGolden, ThemeBuildersAreAskedInCellOrderAndTheirPiecesPlaced) {
  BuildContext context = tessaloom::testing::conversion_context();
  const tessaloom::testing::FakeThemes themes;
  // The context keeps a plain pointer, so themes has to outlive the build. It is const and still
  // collects its calls while the build runs, and the log read below holds this one build.
  context.themes = &themes;
  const BuildOutcome outcome = build_level_entities(themed_yard(), context);
  ASSERT_TRUE(std::holds_alternative<BuiltLevel>(outcome)) << tessaloom::testing::build_outcome_text(outcome);
  const BuiltLevel& built = std::get<BuiltLevel>(outcome);

  // Worked by hand: the marble cell (3, 1) has no floor beside it in its
  // layer, the planter to its west and the quarry to its south; the beach
  // (1, 0) has land under three of its neighbours and lies at height 0 of
  // a water level.
  const std::vector<std::string> calls = {
      "garden (3,1) open 1111/0000 walled 1100/0000 walls [(2,1) (3,0)] allowed 0000",
      "beach 0 (1,0) land 1110 deep true chosen 0",
      "planter (2,1) cells [(2,1)]",
      "quarry (3,0) cells [(3,0)]",
      "ground 0 [1]",
  };
  // Equal vectors mean the same calls in the same order, with the same arguments and none extra.
  // The order is layer by layer, and in a layer from the north row down: garden at (3, 1) before
  // beach at (1, 0), then planter at (2, 1) before quarry at (3, 0). The ground call comes last,
  // after the cells.
  EXPECT_EQ(themes.calls, calls);

  std::vector<std::string> placed;
  for (const GameEntity& entity : built.entities) {
    const PropertyValue* mesh = entity_property(entity, "mesh");
    // The prefix FAKE_ tells the fake builders' pieces from the tiles and details that the build
    // makes itself. The null check comes first, so the value is read only where there is one.
    if (mesh == nullptr || !std::get<std::string>(mesh->value).starts_with("FAKE_")) continue;
    placed.push_back(without_id(entity));
  }
  // Writes the text expected for a fake piece. The lines are in name order, as the property map
  // sorts them, and a zero coordinate has no line: FAKE_Beach at (1, 0) has position.x but no
  // position.y. A whole number such as 3.0 is expected to print as 3, so .0 is added by hand, and
  // the helper suits whole coordinates only. The height is 0.25 for the pieces of both layers.
  const auto piece = [](std::string mesh, double x, double y) {
    std::string text = "Inanimate\n  mesh = Str(\"" + mesh + "\")\n";
    if (x != 0) text += "  position.x = Float(" + fmt::format("{}", x) + ".0)\n";
    if (y != 0) text += "  position.y = Float(" + fmt::format("{}", y) + ".0)\n";
    text += "  position.z = Float(0.25)\n";
    if (x != 0) text += "  visual_position.x = Float(" + fmt::format("{}", x) + ".0)\n";
    if (y != 0) text += "  visual_position.y = Float(" + fmt::format("{}", y) + ".0)\n";
    return text + "  visual_position.z = Float(0.25)\n";
  };
  // The pieces stand in the order of the calls and at the cells the calls name. There are four for
  // five calls, as the ground call leaves no FAKE_ piece.
  EXPECT_EQ(placed, (std::vector<std::string>{piece("FAKE_Garden", 3, 1), piece("FAKE_Beach", 1, 0),
                                              piece("FAKE_Planter", 2, 1), piece("FAKE_Quarry", 3, 0)}));

  // These textures are not sorted as the meshes are: ground-0 follows quarry-a, in the order of
  // the calls. One call can bring several, as the garden's does, and island-level-1 comes last.
  const std::vector<std::string> tail = {"garden-a", "garden-b", "planter-a", "quarry-a", "ground-0",
                                         "island-level-1"};
  // end() - 6 is only valid with at least six textures. The 6 is the length of tail and has to
  // change with it.
  ASSERT_GE(built.textures.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(built.textures.end() - 6, built.textures.end()), tail);
}

TEST(BuildLevelEntities, ThemedLooksWithoutThemeBuildersAreAnInternalError) {
  // Beaches are refused before anything is made; the other themed looks
  // stop the build where they are met.
  levels::LevelContent level = themed_yard();
  const BuildContext context = tessaloom::testing::conversion_context();
  EXPECT_EQ(tessaloom::testing::build_outcome_text(build_level_entities(level, context)),
            "refused: no island pieces for the beach cells\n");
  // Row 1 is the south row, and its s was the one beach cell; a c takes its place and the width
  // stays 4. The m, H and Q are still there, so the build gets past the beach check and stops at
  // the need for theme pieces. Both refusals are compared in full, so rewording either message
  // means a change here too.
  level.blocks[0].rows[1] = "cccc";
  EXPECT_EQ(tessaloom::testing::build_outcome_text(build_level_entities(level, context)),
            "refused: the level needs theme pieces and the build has no theme builders\n");
}

}  // namespace
}  // namespace tessaloom::game
