/*
 * Holds the detail pieces in one numbered table and groups them into three rule lists, one each
 * for cobblestone floors, parquet floors and temple tops. The first call for a list builds it,
 * which in turn builds the piece table and the texture lists it needs; later calls return the same
 * objects. The returned spans view static vectors, so callers may keep them while the program runs
 * normally.
 */
#include "game/theme/detail_lists.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tessaloom::game {

namespace {

using Textures = std::vector<std::string>;

// Like the other texture lists, a function-local static: it is made when the piece table first
// asks for it, so the table never depends on the order in which globals are initialised.
const Textures& leaf_pile_textures() {
  static const Textures textures = {"LeafPiles_A-DIFFR",
                                    "LeafPiles_A-MASK",
                                    "LeafSingle_A-DIFFR",
                                    "LeafSingle_A-MASK",
                                    "LeafSingle_A-NORMAL",
                                    "Moss_Tile_A-normal",
                                    "white"};
  return textures;
}

const Textures& pebble_textures() {
  static const Textures textures = {"Pebbles_A-diffuse", "Pebbles_A-normal", "white"};
  return textures;
}

const Textures& leaf_scatter_textures() {
  static const Textures textures = {"LeafSingle_A-DIFFR", "LeafSingle_A-MASK", "LeafSingle_A-NORMAL", "white"};
  return textures;
}

const Textures& monstera_textures() {
  static const Textures textures = {"FOL_FORE_Monstera_BC", "FOL_FORE_Monstera_Mask", "FOL_TROP_Palm_A-mask",
                                    "Noise_A-linear", "default-normal"};
  return textures;
}

// The tints are the game's single-precision values widened to double.
constexpr std::array<double, 3> kAutumn = {0.6216510534286499, 0.3910672664642334, 0.14746540784835815};
// This and the other tints have three channels and no alpha, and go into the pieces digit for
// digit; rounding them would change the values that are written.
constexpr std::array<double, 3> kDarkAutumn = {0.3065158426761627, 0.16944797337055206, 0.03311563655734062};
constexpr std::array<double, 3> kGreenish = {0.33601298928260803, 0.38880398869514465, 0.09363800287246704};
// Pieces 12 and 13 use this as their first tint and kRustB as their optional second one.
constexpr std::array<double, 3> kRust = {0.479743629693985, 0.20983384549617767, 0};
constexpr std::array<double, 3> kRustB = {0.4699549973011017, 0.21441000699996948, 0.21441000699996948};
// The scale of a piece that keeps its mesh's size. Piece 4 differs from it in x only.
constexpr std::array<double, 3> kOne = {1, 1, 1};

// The parameters put scale before tint, while the initialiser puts tint first, then the optional
// second tint, then scale. Both are arrays of three doubles, so the compiler would not notice a
// swap. The second tint stays empty here, which is why piece 13, a leaf pile that has one, is
// written out in full.
ThemePiece leaf_pile(std::string mesh, std::string level, std::array<double, 2> offset, std::array<double, 3> scale,
                     std::array<double, 3> tint) {
  return {1536,         std::move(mesh), {"", ""}, leaf_pile_textures(), tint,
          std::nullopt, scale,           0.01,     std::move(level),     offset};
}

// The same pattern as leaf_pile with the pebble textures and 512 as the first value; the second
// tint is again empty.
ThemePiece pebble(std::string mesh, std::string level, std::array<double, 2> offset, std::array<double, 3> scale,
                  std::array<double, 3> tint) {
  return {512, std::move(mesh), {""}, pebble_textures(), tint, std::nullopt, scale, 0.01, std::move(level), offset};
}

// Shared by pieces 10 and 11. It shrinks x and y slightly but more than doubles z, so it can't be
// replaced by one uniform factor.
constexpr std::array<double, 3> kParquetPebbleScale = {0.921809196472168, 0.953155517578125, 2.2016782760620117};

// The fourteen pieces by their number; built at first use, so no other
// file's static initialisation can see them half made.
const ThemePiece& piece(std::size_t number) {
  // Pieces 6 and 7 differ only in tint, as the same pile in two colours. Pieces 9 and 10 share a
  // mesh but differ in level, offset, scale and tint.
  static const std::array<ThemePiece, 14> pieces = {
      /* 1 */ leaf_pile("TER_DET_LeafPile_B", "heroes1_17", {0, 0}, kOne, kAutumn),
      /* 2 */ leaf_pile("TER_DET_LeafPile_D", "heroes1_18", {0, 0}, kOne, kDarkAutumn),
      /* 3 */ leaf_pile("TER_DET_LeafPile_O", "heroes1_17", {0.035, 0}, kOne, kAutumn),
      /* 4 */ leaf_pile("TER_DET_LeafPile_I", "beam_sisters", {0.46, 0}, {1.0645710229873657, 1, 1}, kGreenish),
      /* 5 */ leaf_pile("TER_DET_LeafPile_N", "beam_sisters", {0.095, 0}, kOne, kGreenish),
      /* 6 */ leaf_pile("TER_DET_LeafPile_P", "endpoint_weapon", {0.21, 0.025}, kOne, kGreenish),
      /* 7 */ leaf_pile("TER_DET_LeafPile_P", "endpoint_weapon", {0.21, 0.025}, kOne, kAutumn),
      /* 8 */
      pebble("ISLE_StoneInsert_Pebble_G", "heroes1_17", {-0.005, 0.005}, kOne,
             {0.30268698930740356, 0.3474549949169159, 0.2566390037536621}),
      /* 9 */
      pebble("ISLE_StoneInsert_Pebble_A", "heroes2_2", {-0.015, 0.03}, kOne,
             {0.356020987033844, 0.3400999903678894, 0.2958489954471588}),
      /* 10 */
      pebble("ISLE_StoneInsert_Pebble_A", "bottom_bridge_v2", {-0.012, 0.03}, kParquetPebbleScale,
             {0.23341922461986542, 0.13680461049079895, 0.060855329036712646}),
      /* 11 */
      pebble("ISLE_StoneInsert_Pebble_B", "bottom_bridge_tall", {0.063, -0.046}, kParquetPebbleScale,
             {0.23341922461986542, 0.13680461049079895, 0.060855329036712646}),
      /* 12 */
      {2560,
       "TER_DET_LeafScatter_A",
       {""},
       leaf_scatter_textures(),
       kRust,
       kRustB,
       {1.17635178565979, 1.17635178565979, 1.17635178565979},
       0.01,
       "falling_blocker_v3",
       {0.178, 0.051}},
      /* 13 */
      {2560,
       "TER_DET_LeafPile_L",
       {"", ""},
       leaf_pile_textures(),
       kRust,
       kRustB,
       {1.0827317237854004, 1.467469573020935, 1.467474341392517},
       0.01,
       "pillars",
       {0.488, 0}},
      /* 14 */
      {512,
       "FOL_FORE_Monstera_A",
       {""},
       monstera_textures(),
       {0.08803484588861465, 0.167306587100029, 0.018184874206781387},
       std::array<double, 3>{0.16888700425624847, 0.07351700216531754, 0.07351700216531754},
       {1.1652717590332031, 1.1780614852905273, 0.6750540733337402},
       1.2,
       "skip_wand_v6",
       {-0.019, 0.092}}};
  // Numbers start at 1, so piece(1) is index 0 and piece(14) is index 13. The index is not
  // checked: number must stay within 1 to 14, and a new piece needs the array size raised as well.
  return pieces[number - 1];
}

// Takes the pieces last so that the lists below read as a row of numbers followed by their pieces;
// the initialiser moves them back to fourth place. Jitter, chance, scale and spread are all
// doubles, so only their position tells them apart.
TerrainRule rule(TerrainKind kind, std::uint8_t copies, double jitter, double chance, double scale, double spread,
                 std::int64_t group, std::vector<ThemePiece> pieces) {
  return {kind, copies, jitter, std::move(pieces), chance, scale, spread, group};
}

}  // namespace

// The Corner and Edge rules have no jitter or spread, while both Loose rules have 0.2 and 0.1.
// Leaves and pebbles are separate Loose rules, so each has its own chance, 0.12 and 0.1.
std::span<const TerrainRule> cobblestone_floor_details() {
  static const std::vector<TerrainRule> rules = {
      rule(TerrainKind::Corner, 0, 0, 0.75, 1.0, 0, 1, {piece(1), piece(2)}),
      rule(TerrainKind::Edge, 0, 0, 0.6, 1.0, 0, 3, {piece(3), piece(4), piece(5)}),
      rule(TerrainKind::Loose, 0, 0.2, 0.12, 1.0, 0.1, 1, {piece(6), piece(7)}),
      rule(TerrainKind::Loose, 0, 0.2, 0.1, 1.0, 0.1, 1, {piece(8), piece(9)}),
  };
  return rules;
}

// Chances are far lower than on cobblestone: 0.15 for the Edge rule here against 0.6 there.
std::span<const TerrainRule> parquet_floor_details() {
  static const std::vector<TerrainRule> rules = {
      rule(TerrainKind::Loose, 0, 0.25, 0.04, 1.0, 0.1, 1, {piece(10), piece(11)}),
      rule(TerrainKind::Loose, 0, 0.2, 0.03, 1.0, 0.1, 1, {piece(12)}),
      rule(TerrainKind::Edge, 0, 0, 0.15, 1.0, 0, 1, {piece(13)}),
  };
  return rules;
}

// The only rule of kind Scatter, and the only one with a copies value other than 0.
std::span<const TerrainRule> temple_top_details() {
  static const std::vector<TerrainRule> rules = {
      rule(TerrainKind::Scatter, 1, 0.3, 0.35, 1.0, 0.15, 1, {piece(14)}),
  };
  return rules;
}

}  // namespace tessaloom::game
