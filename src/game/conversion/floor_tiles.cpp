#include "game/conversion/floor_tiles.h"

#include <bit>
#include <string>

#include "game/objects/position_random.h"
#include "game/theme/detail_lists.h"

namespace tessaloom::game {

namespace {

using Textures = std::vector<std::string>;

ThemePiece tile(std::string mesh, std::string material, const Textures& textures, std::array<double, 3> tint_a,
                std::optional<std::array<double, 3>> tint_b, double scale_z, Int128 flags, std::string level) {
  return {flags, std::move(mesh), {std::move(material)}, textures, tint_a, tint_b, {1.0, 1.0, scale_z},
          0.01,  std::move(level), {}};
}

TiledFloorLook make_cobblestone() {
  static const Textures base_textures = {
      "GameFloor_Cobblestone_B-diffuse", "GameFloor_Cobblestone_B-mask", "GameFloor_Cobblestone_B-normal",
      "ScrapeFX_MASK_A",                 "Skip_TintMap_B",               "TER_GRND_CobbleStone_A_Moss-Mask",
      "TER_GRND_Sand_A-DIFFR",           "TER_GRND_Sand_A-normal",       "default",
      "white"};
  static const Textures border_textures = {
      "GameFloor_Cobblestone_Border_A-diffuse", "GameFloor_Cobblestone_Border_A-mask",
      "GameFloor_Cobblestone_Border_A-normal",  "ScrapeFX_MASK_A",
      "TER_GRND_CobbleStone_A_Moss-Mask",       "TER_GRND_Sand_A-DIFFR",
      "TER_GRND_Sand_A-normal",                 "default",
      "white"};
  constexpr std::array<double, 3> kWhite = {1.0, 1.0, 1.0};
  constexpr double kScaleZ = 1.141868;
  const auto border = [&](std::string mesh, std::uint32_t weight) {
    return WeightedPiece{tile(std::move(mesh), "GameFloor_Cobblestone_Border_A_Blend_A", border_textures, kWhite,
                              std::nullopt, kScaleZ, 512, "heroes1_17"),
                         weight};
  };
  TiledFloorLook look;
  look.base = tile("TER_TILE_Cobblestone_A_1x1m_A", "GameFloor_Cobblestone_B_Blend_A", base_textures, kWhite,
                   std::nullopt, kScaleZ, 512, "heroes1_17");
  look.rules = {
      {{border("TER_TILE_Cobblestone_A_Border_Double_A", 8), border("TER_TILE_Cobblestone_A_Border_Double_B", 5),
        border("TER_TILE_Cobblestone_A_Border_Double_C", 1)},
       0b0010,
       0},
      {{border("TER_TILE_Cobblestone_A_Border_Double_Corner_A", 1)}, 0b0011, 0},
      {{border("TER_TILE_Cobblestone_A_Border_Double_Corner_B", 1)}, 0, 0b0001},
  };
  look.details = cobblestone_floor_details();
  look.random_turn = true;
  return look;
}

TiledFloorLook make_parquet() {
  static const Textures base_textures = {
      "GameFloor_Parquet_C-diffuse",         "GameFloor_Parquet_C-mask",
      "GameFloor_Parquet_C-normal",          "GameFloor_Parquet_C_Dirty_A-diffuse",
      "GameFloor_Parquet_C_Dirty_A-normal",  "ScrapeFX_MASK_A",
      "TER_GRND_CobbleStone_A_Moss-Mask",    "white"};
  static const Textures border_textures = {
      "GameFloor_Parquet_Border_A-diffuse", "GameFloor_Parquet_Border_A-mask",
      "GameFloor_Parquet_Border_A-normal",  "GameFloor_Parquet_Border_A_Dirty_A-diffuse",
      "ScrapeFX_MASK_A",                    "TER_GRND_CobbleStone_A_Moss-Mask",
      "white"};
  constexpr std::array<double, 3> kTintA = {0.861722291, 0.677265108, 0.191863686};
  constexpr std::array<double, 3> kTintB = {0.540130019, 0.33638218, 0.119673476};
  constexpr double kScaleZ = 1.05517697;
  const auto border = [&](std::string mesh, std::uint32_t weight) {
    return WeightedPiece{tile(std::move(mesh), "GameFloor_Parquet_Border_A_Dirty_Blend_A", border_textures, kTintA,
                              kTintB, kScaleZ, 1024, ""),
                         weight};
  };
  TiledFloorLook look;
  look.base = tile("TER_TILE_Parquet_A_1x1m_A", "GameFloor_Parquet_C_Dirty_Blend_A_MeshUVs", base_textures, kTintA,
                   kTintB, kScaleZ, 1024, "");
  look.rules = {
      {{border("TER_TILE_Parquet_A_Border_A_1M_A", 10), border("TER_TILE_Parquet_A_Border_A_1M_B", 3),
        border("TER_TILE_Parquet_A_Border_A_1M_C", 1), border("TER_TILE_Parquet_A_Border_A_1M_D", 1),
        border("TER_TILE_Parquet_A_Border_A_Dmg_1M_A", 2), border("TER_TILE_Parquet_A_Border_A_Dmg_1M_B", 1)},
       0b0010,
       0},
      {{border("TER_TILE_Parquet_A_Border_A_Corner_B", 5), border("TER_TILE_Parquet_A_Border_A_Corner_A_Dmg_A", 3),
        border("TER_TILE_Parquet_A_Border_A_Corner_A", 1)},
       0b0110,
       0},
      {{border("TER_TILE_Parquet_A_Border_A_Double_1M_A", 1)}, 0b1010, 0},
      {{border("TER_TILE_Parquet_A_Border_A_Double_Cap_A", 1)}, 0b1110, 0},
      {{border("TER_TILE_Parquet_A_Border_A_Corner_Double_A", 1)}, 0, 0b1001},
      {{border("TER_TILE_Parquet_A_Border_A_Corner_C", 1)}, 0, 0b0001},
  };
  look.details = parquet_floor_details();
  look.random_turn = false;
  return look;
}

}  // namespace

const TiledFloorLook& cobblestone_floor() {
  static const TiledFloorLook look = make_cobblestone();
  return look;
}

const TiledFloorLook& parquet_floor() {
  static const TiledFloorLook look = make_parquet();
  return look;
}

std::uint8_t turn_mask(std::uint8_t mask, unsigned r) {
  r &= 3;
  if (r == 0) return mask & 15;
  return static_cast<std::uint8_t>(((mask << r) | (mask >> (4 - r))) & 15);
}

TileChoice choose_tile(const TiledFloorLook& look, std::uint8_t open_sides, std::uint8_t open_corners,
                       std::int64_t x, std::int64_t y) {
  const TileRule* chosen = nullptr;
  std::uint8_t turns = 0;
  for (const TileRule& rule : look.rules) {
    for (unsigned r = 0; r < 4; ++r) {
      if (turn_mask(rule.sides, r) != open_sides) continue;
      if ((turn_mask(rule.corners, r) & ~open_corners & 15) != 0) continue;
      if (chosen == nullptr || std::popcount(rule.corners) > std::popcount(chosen->corners)) {
        chosen = &rule;
        turns = static_cast<std::uint8_t>(r);
      }
    }
  }
  if (chosen == nullptr) {
    const std::uint8_t random = look.random_turn ? position_quarter_turns(x, y, 0, 0) : 0;
    return {&look.base, random};
  }
  std::uint64_t total = 0;
  for (const WeightedPiece& piece : chosen->pieces) total += piece.weight;
  // Walked on the real value, not a truncated one: the pieces' shares are
  // their weights exactly.
  double t = position_unit(x, y, 0, 101) * static_cast<double>(total);
  for (const WeightedPiece& piece : chosen->pieces) {
    if (static_cast<double>(piece.weight) > t) return {&piece.piece, turns};
    t -= static_cast<double>(piece.weight);
  }
  return {&chosen->pieces.back().piece, turns};
}

}  // namespace tessaloom::game
