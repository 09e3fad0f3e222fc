/*
 * Turns one wall block of a layer into the list of theme pieces that make it up. wall_piece_items
 * picks the path by look: a plain block is one piece, while cathedral and temple blocks first ask
 * same_look_mask which neighbours share their look, then leave out, choose or turn pieces to fit.
 * The pieces sit in tables built on first use and kept until the program exits, and the items only
 * point into them. The order of the items is part of the result, so the order of the pushes and of
 * the side and corner tables matters.
 */
#include "game/conversion/wall_pieces.h"

#include <optional>
#include <string>

#include "game/objects/position_random.h"

namespace tessaloom::game {

namespace {

using Vec = std::array<double, 3>;
using Textures = std::vector<std::string>;

// Fills a ThemePiece by position, so the order in the braces has to follow that type and not the
// parameters: flags come first there but last here, where the temple and cathedral entries can
// leave them at 512.
ThemePiece piece(std::string mesh, std::vector<std::string> materials, const Textures& textures, Vec tint_a,
                 std::optional<Vec> tint_b, Vec scale, double base_height, std::string level, Int128 flags = 512) {
  return {flags, std::move(mesh), std::move(materials), textures, tint_a, tint_b, scale, base_height,
          std::move(level), {}};
}

constexpr Vec kTempleTintA = {0.232455835, 0.232455835, 0.232455835};
constexpr Vec kTempleTintB = {0.0355051756, 0.0355051756, 0.0355051756};
constexpr Vec kCathedralTintA = {0.116788507, 0.10793034, 0.104853615};
constexpr Vec kCathedralTintB = {0.11069306, 0.0874426067, 0.0783382952};

struct TemplePieces {
  ThemePiece base, top, solo, cap, corner;
};

// The table is a function static: the first call builds it once, even with several threads, and
// the addresses stored in PieceItem stay good for later calls. The cathedral and plain tables work
// the same way.
const TemplePieces& temple_pieces() {
  static const TemplePieces pieces = [] {
    static const Textures base_textures = {"Base_Rock_B-DIFFR", "Base_Rock_B-normal", "white"};
    static const Textures top_textures = {"ARCH_THAI_Stone_Trim_A-diffuse",
                                          "ARCH_THAI_Stone_Trim_A-normal",
                                          "Base_Rock_B-DIFFR",
                                          "Base_Rock_B-normal",
                                          "Plaster_LargeBrickWall_Blend_A-mask",
                                          "Plaster_LargeBrickWall_Blend_A-normal",
                                          "Plaster_LargeBrickWall_Blend_B-Diff",
                                          "black",
                                          "white"};
    const std::string level = "skip_wand_v6";
    // Filled in the struct's order of base, top, solo, cap and corner. They share one type, so a
    // swapped pair would still compile.
    return TemplePieces{
        piece("ARCH_DRAG_A", {"Base_Rock_B"}, base_textures, kTempleTintA, kTempleTintB,
              {1.0012821, 1.04364204, 1.07687652}, -0.1, level),
        piece("ARCH_DRAG_TempleTop_A", {"", "Base_Rock_B"}, top_textures, kTempleTintA, kTempleTintB,
              {1.04011858, 0.981284142, 0.520248055}, 1, level),
        piece("ARCH_DRAG_TempleTop_A_Solo", {"Base_Rock_B", "Base_Rock_B", "Base_Rock_B"}, top_textures,
              kTempleTintA, kTempleTintB, {1.01281369, 0.9998402, 0.511040926}, 1, level),
        piece("ARCH_DRAG_TempleTop_A_Cap", {"", "Base_Rock_B", "Base_Rock_B"}, top_textures, kTempleTintA,
              kTempleTintB, {1.01505446, 0.963917792, 0.511040926}, 1, level),
        piece("ARCH_DRAG_TempleTop_A_Corner", {"", "Base_Rock_B", "", ""}, top_textures, kTempleTintA, kTempleTintB,
              {0.958332777, 0.963917792, 0.511040926}, 1, level),
    };
  }();
  return pieces;
}

struct CathedralPieces {
  ThemePiece core, wall_base, rail, column, spire;
};

const CathedralPieces& cathedral_pieces() {
  static const CathedralPieces pieces = [] {
    const std::string level = "heroes1_2_v2";
    return CathedralPieces{
        piece("ISLE_Core_D", {"Tile_Simple_A_Wet_Blend_A_WorldUVs_A"},
              {"ScrapeFX_MASK_A", "Tile_Simple_A-diffuse", "Tile_Simple_A-normal", "Tile_Simple_A_Dirty_A-diffuse",
               "Tile_Simple_A_Dirty_A-mask", "Tile_Simple_A_Dirty_A-normal", "black", "default", "white"},
              {0.0619984791, 0.033813972, 0.0198483113}, Vec{0.0537826642, 0.0328400694, 0.0213329382},
              {0.5, 0.5, 0.0564561337}, 1, level),
        piece("ARCH_Cathedral_Wall_Base_A_1M_A", {"StoneWall_C_Mossy_Blend", "Stone_Trim_Water_A_Moss_Blend_A"},
              {"Brick_CB-DIFFR_A", "Brick_CB-MASK", "Brick_CB-normal", "Brick_CB_PBR-DIFFR", "Moss_Tile_A-diffuse",
               "Moss_Tile_A-normal", "Plaster_B-MASK", "Plaster_B-normal", "StoneWall_C-diffuse",
               "StoneWall_C-mask", "StoneWall_C-normal", "Stone_Trim_Water_A-diffuse", "Stone_Trim_Water_A-normal",
               "Stone_Water_Trim_A-mask", "Stone_Water_Trim_A_Dirty-diffuse", "white"},
              kCathedralTintA, kCathedralTintB, {1, 0.632191181, 1.03512347}, 0, level),
        piece("ARCH_EURO_Castle_Rail_A", {""},
              {"Base_Moss_A-DIFFR", "Brick_A-MASK", "Trim_EURO_A-DIFFR", "Trim_EURO_A-normal", "white"},
              {0.0537826642, 0.047081627, 0.0447691716}, std::nullopt, {0.829266012, 0.829266012, 0.829266012},
              1.01, level),
        piece("ARCH_Cathedral_Buttress_Column_B", {"", "Stone_Trim_Water_A_Moss_Blend_A"},
              {"Brick_CB-DIFFR_A", "Brick_CB-MASK", "Brick_CB-normal", "Brick_CB_PBR-DIFFR", "Moss_Tile_A-diffuse",
               "Plaster_B-MASK", "Plaster_B-normal", "Stone_Trim_Water_A-diffuse", "Stone_Trim_Water_A-normal",
               "Stone_Water_Trim_A-mask", "Stone_Water_Trim_A_Dirty-diffuse", "white"},
              kCathedralTintA, kCathedralTintB, {0.660386145, 0.660386145, 0.43254444}, 0, level),
        piece("ARCH_Cathedral_Buttress_Column_A_Spire_A", {""},
              {"Stone_Trim_Water_A-diffuse", "Stone_Trim_Water_A-normal", "Stone_Water_Trim_A-mask",
               "Stone_Water_Trim_A_Dirty-diffuse", "white"},
              kCathedralTintA, std::nullopt, {0.418828249, 0.418828249, 0.528463244}, 1.08, level),
    };
  }();
  return pieces;
}

struct PlainTint {
  Vec tint_a;
  std::optional<Vec> tint_b;
  Int128 flags;
};

// The first index is the look, 0 to 7; the second is 0 for the usual mesh, ending in B, and 1 for
// the alternative, ending in A. Both meshes of a colour share its tints and flags.
const std::array<std::array<ThemePiece, 2>, 8>& plain_pieces() {
  static const std::array<std::array<ThemePiece, 2>, 8> pieces = [] {
    static const Textures textures = {"Ancient_Tech_Tiles_A-diffuse",      "Ancient_Tech_Tiles_A-mask",
                                      "Ancient_Tech_Tiles_A-normal",       "Ancient_Tech_Tiles_A_Worn-diffuse",
                                      "Ancient_Tech_Tiles_A_Worn-normal",  "black",
                                      "white"};
    constexpr Vec kPurpleB = {0.893180966, 0.114286564, 0.0862213075};
    const std::array<PlainTint, 8> tints = {{
        {{0.18596746, 0.118991159, 0.10848318}, std::nullopt, 100663808},
        {{0.796868324, 0.796868324, 0.796868324}, std::nullopt, 512},
        {{0.603827417, 0.212581635, 0.112781122}, std::nullopt, 512},
        {{1, 0, 0.0114034135}, Vec{0.258410484, 0.500806391, 0.66328907}, 2592},
        {{0.473531455, 0.198069349, 0.637597144}, kPurpleB, 512},
        {{0.0672604665, 0.240858063, 1}, kPurpleB, 512},
        {{0.376008868, 0.728901982, 1}, Vec{0.427519083, 0.548578203, 1}, 512},
        {{0.10307505, 1, 0.984758377}, std::nullopt, 512},
    }};
    std::array<std::array<ThemePiece, 2>, 8> out;
    for (std::size_t v = 0; v < 8; ++v) {
      for (std::size_t alt = 0; alt < 2; ++alt) {
        out[v][alt] = piece(alt == 0 ? "ARCH_TECH_Block_1x1M_B" : "ARCH_TECH_Block_1x1M_A", {""}, textures,
                            tints[v].tint_a, tints[v].tint_b, {1, 1, 1}, 0.5, "end3_pipeline_design",
                            tints[v].flags);
      }
    }
    return out;
  }();
  return pieces;
}

// The layer isn't an argument, so blocks stacked on one cell get the same turn. Plain blocks,
// temple bases and cathedral cores all use it.
PieceOrientation random_turns(std::int64_t x, std::int64_t y) {
  return PieceOrientation::quarter_turns(position_quarter_turns(x, y, 0, 0));
}

// One side's wall base and rail, as offsets from the block's centre; bit is the side's index in
// kSideOffsets, so the south row has 3. Each row is the one before given a quarter turn: an offset
// (x, y) becomes (-y, x), taking the south rail at (-0.41, -0.43) to the east one at (0.43,
// -0.41), and both turn counts go up by one, wrapping after 3.
struct CathedralSide {
  unsigned bit;
  std::array<double, 2> base_at;
  std::uint8_t base_turns;
  std::array<double, 2> rail_at;
  std::uint8_t rail_turns;
};

constexpr double kRailAlong = 0.41463300585746765;
constexpr double kRailOut = 0.43;

// South, east, north, west.
constexpr std::array<CathedralSide, 4> kCathedralSides = {{
    {3, {-0.5, -0.5}, 0, {-kRailAlong, -kRailOut}, 3},
    {0, {0.5, -0.5}, 1, {kRailOut, -kRailAlong}, 0},
    {1, {0.5, 0.5}, 2, {kRailAlong, kRailOut}, 1},
    {2, {-0.5, 0.5}, 3, {-kRailOut, kRailAlong}, 2},
}};

// Half the diagonal is the corner's offset from the centre, so {1, 1} stands for (0.5, 0.5). The
// two bits name the sides that meet there.
struct CathedralCorner {
  CellOffset diagonal;
  unsigned side_a, side_b;  // side bits
};

// North-east, north-west, south-west, south-east.
constexpr std::array<CathedralCorner, 4> kCathedralCorners = {{
    {{1, 1}, 1, 0},
    {{-1, 1}, 1, 2},
    {{-1, -1}, 3, 2},
    {{1, -1}, 3, 0},
}};

void cathedral_items(const std::map<PlanCell, std::uint8_t>& looks, std::int64_t x, std::int64_t y,
                     std::vector<PieceItem>& items) {
  const CathedralPieces& p = cathedral_pieces();
  const double fx = static_cast<double>(x);
  const double fy = static_cast<double>(y);
  items.push_back({random_turns(x, y), &p.core, fx, fy});
  const std::uint8_t sides = same_look_mask(looks, {x, y}, kSideOffsets, kCathedralWall);
  for (const CathedralSide& side : kCathedralSides) {
    // A side with a cathedral neighbour is inside the wall and gets neither base nor rail. A block
    // to the east gives mask 0b0001, which skips the east row alone.
    if ((sides >> side.bit) & 1) continue;
    items.push_back({PieceOrientation::quarter_turns(side.base_turns), &p.wall_base, fx + side.base_at[0],
                     fy + side.base_at[1]});
    items.push_back({PieceOrientation::quarter_turns(side.rail_turns), &p.rail, fx + side.rail_at[0],
                     fy + side.rail_at[1]});
  }
  for (const CathedralCorner& corner : kCathedralCorners) {
    const auto& [dx, dy] = corner.diagonal;
    const auto diagonal = looks.find({x + dx, y + dy});
    // Two blocks meeting at a corner share one column: the northern one has it.
    if (diagonal != looks.end() && diagonal->second == kCathedralWall && dy == 1) continue;
    // A neighbour on either side continues the wall past this corner, so no column stands there.
    // An east neighbour alone removes both the north-east and the south-east one.
    if (((sides >> corner.side_a) & 1) || ((sides >> corner.side_b) & 1)) continue;
    const double cx = fx + static_cast<double>(dx) / 2.0;
    const double cy = fy + static_cast<double>(dy) / 2.0;
    items.push_back({PieceOrientation::quarter_turns(0), &p.column, cx, cy});
    items.push_back({PieceOrientation::quarter_turns(0), &p.spire, cx, cy});
  }
}

void temple_items(const std::map<PlanCell, std::uint8_t>& looks, std::int64_t x, std::int64_t y,
                  std::vector<PieceItem>& items) {
  const TemplePieces& p = temple_pieces();
  const double fx = static_cast<double>(x);
  const double fy = static_cast<double>(y);
  items.push_back({random_turns(x, y), &p.base, fx, fy});
  const std::uint8_t m = same_look_mask(looks, {x, y}, kSideOffsets, kTempleWall);
  const ThemePiece* top = nullptr;
  std::uint8_t turns = 0;
  // East counts 1, north 2, west 4 and south 8. One neighbour takes the cap, two at a right angle
  // the corner, and moving the neighbours round by a quarter adds one turn: the cap has 2 for
  // east, 3 for north, 0 for west and 1 for south.
  switch (m) {
    case 0: top = &p.solo, turns = 0; break;
    case 1: top = &p.cap, turns = 2; break;
    case 2: top = &p.cap, turns = 3; break;
    case 3: top = &p.corner, turns = 1; break;
    case 4: top = &p.cap, turns = 0; break;
    case 6: top = &p.corner, turns = 2; break;
    case 8: top = &p.cap, turns = 1; break;
    case 9: top = &p.corner, turns = 0; break;
    case 12: top = &p.corner, turns = 3; break;
    // Left for this case are opposite neighbours and sets of three or four: masks 5, 7, 10, 11,
    // 13, 14 and 15.
    default: {
      top = &p.top;
      const bool north_south = (m & 0b1010) == 0b1010;
      const bool east_west = (m & 0b0101) == 0b0101;
      // Two more quarter turns keep the top on the same axis, so this varies it without breaking
      // the line of the wall.
      const std::uint8_t half = position_unit(x, y, 0, 202) >= 0.5 ? 2 : 0;
      // The odd turn is for walls that run through from north to south only. Mask 10 gives 1 or 3,
      // mask 5 gives 0 or 2, and mask 15, which runs both ways, is treated like mask 5.
      turns = static_cast<std::uint8_t>(half + (north_south && !east_west ? 1 : 0));
    }
  }
  items.push_back({PieceOrientation::quarter_turns(turns), top, fx, fy});
}

}  // namespace

std::uint8_t same_look_mask(const std::map<PlanCell, std::uint8_t>& wall_looks, PlanCell cell,
                            std::span<const CellOffset> offsets, std::uint8_t look) {
  std::uint8_t mask = 0;
  // The mask has eight bits, so offsets past the eighth are ignored.
  for (std::size_t i = 0; i < offsets.size() && i < 8; ++i) {
    // A cell missing from the map counts as no wall, so the edge of a layer needs no special case.
    const auto found = wall_looks.find({cell.first + offsets[i][0], cell.second + offsets[i][1]});
    if (found != wall_looks.end() && found->second == look) mask |= static_cast<std::uint8_t>(1u << i);
  }
  return mask;
}

// Goes by mesh name, so a mesh renamed in the tables above has to be renamed here too, or it
// disappears from buried blocks. Names not listed are dropped.
bool keep_buried_wall_piece(const ThemePiece& piece) {
  return piece.mesh == "ARCH_Cathedral_Wall_Base_A_1M_A" || piece.mesh == "ARCH_Cathedral_Buttress_Column_B" ||
         piece.mesh == "ARCH_DRAG_A" || piece.mesh.starts_with("ARCH_TECH_Block_");
}

// The block's look comes from the argument; wall_looks is read only for its neighbours, and not at
// all for a plain block.
std::vector<PieceItem> wall_piece_items(const std::map<PlanCell, std::uint8_t>& wall_looks, std::int64_t x,
                                        std::int64_t y, std::uint8_t look) {
  std::vector<PieceItem> items;
  if (look <= 7) {
    // A draw below 0.2 picks the alternative, about one cell in five. It goes by position, so
    // building the same cell again makes the same choice.
    const bool alternative = position_unit(x, y, 0, 201) < 0.2;
    items.push_back({random_turns(x, y), &plain_block_piece(look, alternative), static_cast<double>(x),
                     static_cast<double>(y)});
  } else if (look == kCathedralWall) {
    cathedral_items(wall_looks, x, y, items);
  } else if (look == kTempleWall) {
    temple_items(wall_looks, x, y, items);
  }
  return items;
}

// The mask keeps the index inside the table: 7 stays 7 and 8 would wrap to 0. wall_piece_items
// passes only 0 to 7.
const ThemePiece& plain_block_piece(std::uint8_t variant, bool alternative) {
  return plain_pieces()[variant & 7][alternative ? 1 : 0];
}

// An unknown name gives the plain top, which is also how "top" itself is found, so a mistyped name
// raises no error.
const ThemePiece& temple_piece(std::string_view name) {
  const TemplePieces& p = temple_pieces();
  if (name == "base") return p.base;
  if (name == "solo") return p.solo;
  if (name == "cap") return p.cap;
  if (name == "corner") return p.corner;
  return p.top;
}

// As in temple_piece, the last piece answers for every other name, "spire" included.
const ThemePiece& cathedral_piece(std::string_view name) {
  const CathedralPieces& p = cathedral_pieces();
  if (name == "core") return p.core;
  if (name == "wall base") return p.wall_base;
  if (name == "rail") return p.rail;
  if (name == "column") return p.column;
  return p.spire;
}

}  // namespace tessaloom::game
