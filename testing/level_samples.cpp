/*
 * Builds two fixed levels, one spelled out and one computed from cell coordinates, so repeated
 * calls give equal content. In the large level, column_height links the two passes: the first
 * stacks blocks up to that height, the second asks again to place objects on the top or on open
 * water. A change to it therefore moves blocks and objects together. The screenshot is filler
 * behind a short box header, put through the Base64 encoder below.
 */
#include "testing/level_samples.h"

namespace tessaloom::testing {

using namespace levels;

LevelContent small_level() {
  LevelContent c;
  c.format = 2;
  c.id = "0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e";
  c.name = "Small yard";
  c.size = {3, 2};
  c.empty = EmptyLook::Void;
  c.blocks = {
      {0, {"ccc", "ccc"}},
      {1, {"  H", "   "}},
  };
  // The fields are x, y, z, color, facing and kind. Both objects stand at z 0, on the lower slab,
  // in cells that the wall at x 2, y 0 leaves open.
  c.objects = {
      {0, 0, 0, std::nullopt, Facing::South, ObjectKind::hero(HeroKind::Warrior)},
      {1, 1, 0, ObjectColor::Gold, Facing::North, ObjectKind::game_object(GameObjectKind::Door)},
  };
  return c;
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes above 0x7f from turning negative and setting the higher bits of `n`.
    const auto n = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes may remain. "M" (0x4d) gives n = 0x4d0000, hence indexes 19 and 16 and the
  // text "TQ=="; two bytes give three characters and one '='.
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// `brand` must have four characters, as a shorter one shortens the file. Below 12 bytes the
// replacements lengthen the string, so the payload is 12 bytes anyway.
std::string avif_data_url(std::size_t bytes, std::string_view brand) {
  std::string file(bytes, '\x5a');
  // A big-endian box size of 28, then the box type; the brand follows at offset 8.
  const char box[] = {0, 0, 0, 0x1c, 'f', 't', 'y', 'p'};
  file.replace(0, sizeof box, box, sizeof box);
  file.replace(8, 4, brand.substr(0, 4));
  return "data:image/avif;base64," + base64_encode(file);
}

namespace {

// A column height per cell: -1 is open water, 36 a column too high to
// stand on; the rest carry objects on their top.
int column_height(std::uint32_t x, std::uint32_t y) { return static_cast<int>((x * 7 + y * 13) % 38) - 1; }

// Takes facing before color, the reverse of the struct's order, so that calls without a color can
// leave it out.
void add(LevelContent& c, std::uint32_t x, std::uint32_t y, std::uint32_t z, ObjectKind kind, Facing facing,
         std::optional<ObjectColor> color = std::nullopt) {
  c.objects.push_back({x, y, z, color, facing, kind});
}

}  // namespace

LevelContent maximum_level(bool with_screenshot) {
  constexpr std::uint32_t kSide = 99;
  constexpr std::string_view kUnder = "HCTSREUBKYJQcmpstgw";  // anything may sit under a top
  constexpr std::string_view kTops = "cmpstgw";                // floors and beaches carry objects

  LevelContent c;
  c.format = 2;
  c.id = "01920000-0000-7000-8000-00000000ffff";
  // Has characters of several UTF-8 bytes, so its length in bytes differs from its length in
  // characters.
  c.name = "Größte Ebene — 最大のレベル";
  c.size = {kSide, kSide};
  c.empty = EmptyLook::Water;
  c.sun = 16.5;
  c.fog = 50;
  c.camera = 45;
  c.fill = FloorKind::Marble;
  for (std::uint32_t top = 0; top <= 36; ++top) {
    Slab slab{top, std::vector<std::string>(kSide, std::string(kSide, ' '))};
    for (std::uint32_t y = 0; y < kSide; ++y) {
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const int h = column_height(x, y);
        // Cells above the column stay blank, and a height of -1 leaves the cell blank in all
        // slabs. At x 5, y 0 the height is 35 % 38 - 1 = 34: slabs 0 to 33 take a code from
        // kUnder, slab 34 one from kTops, and 35 and 36 stay blank.
        if (static_cast<int>(top) > h) continue;
        const std::string_view codes = static_cast<int>(top) == h ? kTops : kUnder;
        slab.rows[y][x] = codes[(x + y + top) % codes.size()];
      }
    }
    c.blocks.push_back(std::move(slab));
  }

  using G = GameObjectKind;
  const auto thing = ObjectKind::game_object;
  // Objects are stored row by row and, within a cell, in the order of the calls; the level rules
  // expect an order, so don't shuffle them.
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const int h = column_height(x, y);
      if (h < 0) {
        switch ((x + 2 * y) % 3) {
          case 0:  // every layer on one spot of open water
            add(c, x, y, 0, thing(G::Current), Facing::East);
            add(c, x, y, 0, thing(G::LilyPad), Facing::North);
            add(c, x, y, 0, ObjectKind::hero(HeroKind::Teleport), Facing::West);
            break;
          case 1:
            add(c, x, y, 0, thing(G::Boulder), Facing::North, ObjectColor::Grey);
            add(c, x, y, 1, thing(G::SkipStone), Facing::South, ObjectColor::Magenta);
            break;
          default:
            add(c, x, y, 0, thing(G::Crystal), Facing::North, ObjectColor::Rose);
        }
        continue;
      }
      if (h > 35) continue;
      const auto z = static_cast<std::uint32_t>(h);
      // At x 1, y 0 the height is 6 and the case is 3, so a slot, a gate and a hero share z 6. The
      // last of the five cases leaves the cell empty.
      switch ((x * 3 + y) % 5) {
        case 0:
          add(c, x, y, z, thing(G::Switch), Facing::North, ObjectColor::Green);
          add(c, x, y, z, thing(G::Gate), Facing::East, ObjectColor::Blue);
          add(c, x, y, z, ObjectKind::hero(HeroKind::Warrior), Facing::South);
          break;
        case 1:
          add(c, x, y, z, thing(G::Door), Facing::West, ObjectColor::Gold);
          add(c, x, y, z, thing(G::Goblin), Facing::East);
          break;
        case 2:
          add(c, x, y, z, thing(G::Boulder), Facing::North, ObjectColor::Brown);
          break;
        case 3:
          add(c, x, y, z, thing(G::GemSlot), Facing::North);
          add(c, x, y, z, thing(G::GemGate), Facing::North);
          add(c, x, y, z, ObjectKind::hero(HeroKind::TakeGems), Facing::North);
          break;
        default:
          break;
      }
    }
  }
  c.screenshot_auto = true;
  // 524288 bytes become 699052 Base64 characters, besides the 23 of the URL's prefix.
  if (with_screenshot) c.screenshot = avif_data_url(524288);
  return c;
}

}  // namespace tessaloom::testing
