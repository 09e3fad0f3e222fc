/*
 * Pins down which levels validate_level_content passes, what it changes in them and the exact text
 * it answers for the rest, then checks which screenshot data URIs are accepted. The table tests
 * hand "run" a list of cases; each case starts from a fresh base level, applies one edit and
 * compares the outcome, so no case sees another's changes. Since the validator answers with the
 * first failure, an edit must leave the earlier checks satisfied or another message comes back.
 */
#include "levels/validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "levels/screenshot_url.h"
#include "testing/level_samples.h"

namespace tessaloom::levels {
namespace {

// Messages are compared in full. This one echoes the level's own format number, so the format 1
// case spells out its own text.
const std::string kFormatMessage = "this app reads level format 2, not 3";
const std::string kIdMessage = "a level's id must be a UUID, lowercase with hyphens";
const std::string kNameMessage = "a level's name must be 1 to 100 characters";
const std::string kSizeMessage = "a level is 1 to 99 cells each way";
const std::string kSunMessage = "the sun's hour must be 6 to 18, in quarter hours";
const std::string kFogMessage = "the fog must be 0 to 100, in steps of 5";
const std::string kCameraMessage = "the camera's angle must be 30 to 90 degrees, in steps of 5";
const std::string kTopsMessage = "a level's slabs must have tops 0 to 36, each higher than the last";
const std::string kRowsMessage = "a slab must be a row of looks (or nothing) for each of the level's rows";
// Shared by the order check and the standing check, so a case that expects it must break just the
// rule it names; the text doesn't tell the two apart.
const std::string kObjectsMessage =
    "a level's objects must stand on exposed tops (a lily pad or a current on open water, a rock, a crystal or a "
    "skipping stone there too, a hero on a lily pad, a skipping stone on a rock or a crystal), a current, a "
    "fixture, a gate and something standing at most on a spot, in reading order and then by height";
const std::string kColorsMessage =
    "a level's gates and switches must have a color of theirs, an exit door may have one of its own, nothing else "
    "one";
const std::string kScreenshotMessage = "a level's screenshot must be an AVIF's data URI, of at most 512 KiB";

using Edit = std::function<void(LevelContent&)>;

constexpr auto thing = ObjectKind::game_object;
constexpr auto hero = ObjectKind::hero;

LevelObject object_at(std::uint32_t x, std::uint32_t y, std::uint32_t z, ObjectKind kind,
                      std::optional<ObjectColor> color = std::nullopt) {
  return {x, y, z, color, Facing::North, kind};
}

// 3 x 2: floor at top 0 everywhere, a planter wall over (2, 0).
LevelContent base_level() {
  // The sample's objects are dropped so that each case places its own. Slab 0 is the floor and
  // slab 1 the wall, whose top is 1; cases reach for them by index.
  LevelContent c = testing::small_level();
  c.objects = {};
  return c;
}

// An empty level over open water: no slabs at all.
LevelContent water_level() {
  LevelContent c = base_level();
  c.empty = EmptyLook::Water;
  c.blocks.clear();
  return c;
}

struct Case {
  const char* what;
  Edit edit;
  std::string message;  // empty: passes
  LevelContent (*base)() = base_level;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    LevelContent content = c.base();
    c.edit(content);
    auto result = validate_level_content(content);
    if (c.message.empty()) {
      // The streamed text is evaluated only when the expectation fails, so error() isn't asked of
      // a result that passed.
      EXPECT_TRUE(result) << c.what << ": " << result.error().text;
    } else if (!result) {
      EXPECT_EQ(result.error().text, c.message) << c.what;
    } else {
      ADD_FAILURE() << c.what << " passed, expected: " << c.message;
    }
  }
}

// The hyphen at 9 keeps the id 36 characters long, so positions must be checked and not just
// length. The name of 101 arrives as 103 characters and is still too long once trimmed. The 1 x 1
// and 99 x 99 levels start from water_level, because base_level's 3 x 2 rows would not fit them.
TEST(LevelValidation, ChecksFormatIdNameAndSize) {
  run({
      {"format 3", [](LevelContent& c) { c.format = 3; }, kFormatMessage},
      {"format 1", [](LevelContent& c) { c.format = 1; }, "this app reads level format 2, not 1"},
      {"upper-case id", [](LevelContent& c) { c.id = "0191E5A2-7C3B-7D40-8E21-5F6A7B8C9D0E"; }, kIdMessage},
      {"id without hyphens", [](LevelContent& c) { c.id = "0191e5a27c3b7d408e215f6a7b8c9d0e"; }, kIdMessage},
      {"hyphen at 9", [](LevelContent& c) { c.id = "0191e5a20-c3b-7d40-8e21-5f6a7b8c9d0e"; }, kIdMessage},
      {"id of 37", [](LevelContent& c) { c.id += "0"; }, kIdMessage},
      {"id with g", [](LevelContent& c) { c.id[0] = 'g'; }, kIdMessage},
      {"nil id", [](LevelContent& c) { c.id = "00000000-0000-0000-0000-000000000000"; }, ""},
      {"name of spaces", [](LevelContent& c) { c.name = " \t\u3000 "; }, kNameMessage},
      {"empty name", [](LevelContent& c) { c.name = ""; }, kNameMessage},
      {"name of 101", [](LevelContent& c) { c.name = " " + std::string(101, 'a') + " "; }, kNameMessage},
      {"name of 100", [](LevelContent& c) { c.name = std::string(100, 'a'); }, ""},
      {"100 non-Latin characters",
       [](LevelContent& c) {
         // This character takes 3 bytes in UTF-8, so the name is 300 bytes long and passes only if
         // code points are counted.
         c.name.clear();
         for (int i = 0; i < 100; ++i) c.name += "水";
       },
       ""},
      {"101 non-Latin characters",
       [](LevelContent& c) {
         c.name.clear();
         for (int i = 0; i < 101; ++i) c.name += "水";
       },
       kNameMessage},
      {"0 x 10", [](LevelContent& c) { c.size = {0, 10}; }, kSizeMessage},
      {"100 x 10", [](LevelContent& c) { c.size = {100, 10}; }, kSizeMessage},
      {"10 x 100", [](LevelContent& c) { c.size = {10, 100}; }, kSizeMessage},
      {"1 x 1", [](LevelContent& c) { c.size = {1, 1}; }, "", water_level},
      {"99 x 99", [](LevelContent& c) { c.size = {99, 99}; }, "", water_level},
  });
}

// Only the ends are trimmed: the em space inside the name stays as it is, while the no-break space
// in front and U+205F behind go with the tab, spaces and newline.
TEST(LevelValidation, TrimsTheNameOfWhiteSpaceOnly) {
  LevelContent c = base_level();
  c.name = "\t\u00a0 Yard\u2003two \u205f\n";
  auto result = validate_level_content(c);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->name, "Yard\u2003two");
  c.name = "\u200bYard";  // a zero-width space is not White_Space
  EXPECT_EQ(validate_level_content(c)->name, "\u200bYard");
}

// Range and step are tested apart: 5.75 and 18.25 are whole quarters out of range, 6.1 is in range
// but off the quarters, and 105, 25 and 95 are multiples of 5 out of range. NaN is neither below 6
// nor above 18, so a check for too low or too high alone would let it through.
TEST(LevelValidation, ChecksSunFogAndCameraWhenSet) {
  const auto sun = [](double v) { return [v](LevelContent& c) { c.sun = v; }; };
  const auto fog = [](std::uint32_t v) { return [v](LevelContent& c) { c.fog = v; }; };
  const auto camera = [](std::uint32_t v) { return [v](LevelContent& c) { c.camera = v; }; };
  run({
      {"sun 6", sun(6), ""},
      {"sun 6.25", sun(6.25), ""},
      {"sun 18", sun(18), ""},
      {"sun 5.75", sun(5.75), kSunMessage},
      {"sun 6.1", sun(6.1), kSunMessage},
      {"sun 18.25", sun(18.25), kSunMessage},
      {"sun nan", sun(std::nan("")), kSunMessage},
      {"fog 0", fog(0), ""},
      {"fog 5", fog(5), ""},
      {"fog 100", fog(100), ""},
      {"fog 7", fog(7), kFogMessage},
      {"fog 105", fog(105), kFogMessage},
      {"camera 30", camera(30), ""},
      {"camera 50", camera(50), ""},
      {"camera 90", camera(90), ""},
      {"camera 25", camera(25), kCameraMessage},
      {"camera 33", camera(33), kCameraMessage},
      {"camera 95", camera(95), kCameraMessage},
      {"none of them", [](LevelContent&) {}, ""},
  });
}

// Tops must rise strictly, so 0, 0 fails as 3, 1 does; 1, 37 rises but goes over 36. Gaps such as
// 1 to 5 are allowed.
TEST(LevelValidation, ChecksSlabTopsAndRowsSlabBySlab) {
  const auto tops = [](std::vector<std::uint32_t> tops) {
    return [tops](LevelContent& c) {
      c.blocks.clear();
      // Blank rows that fit the 3 x 2 level, so the tops are all that can be at fault.
      for (auto t : tops) c.blocks.push_back({t, {"   ", "   "}});
    };
  };
  // The row "cé" is 3 bytes in UTF-8, as long as a good row, so that case fails on what its bytes
  // are and not on their number.
  const auto row = [](std::string r) { return [r](LevelContent& c) { c.blocks[0].rows[1] = r; }; };
  run({
      {"tops 0, 1, 5", tops({0, 1, 5}), ""},
      {"tops 0, 0", tops({0, 0}), kTopsMessage},
      {"tops 3, 1", tops({3, 1}), kTopsMessage},
      {"tops 1, 37", tops({1, 37}), kTopsMessage},
      {"a single slab at 36", tops({36}), ""},
      {"no slabs", tops({}), ""},
      {"a tab", row("c\tc"), kRowsMessage},
      {"a lower-case h", row("chc"), kRowsMessage},
      {"a row one short", row("cc"), kRowsMessage},
      {"a row one long", row("cccc"), kRowsMessage},
      {"a multi-byte character", row("cé"), kRowsMessage},
      {"a row missing", [](LevelContent& c) { c.blocks[0].rows.pop_back(); }, kRowsMessage},
      {"every code and G", row("G w"), ""},
      // the second slab's bad top shows only once the first slab's rows pass
      {"bad rows before a bad top",
       [](LevelContent& c) {
         c.blocks[0].rows[0] = "x";
         c.blocks[1].top = 0;
       },
       kRowsMessage},
  });
}

// Both slabs hold a legacy "G", so the rewrite has to reach past the first one. The rows are read
// from the result, as the validator takes its level by value and leaves the caller's alone.
TEST(LevelValidation, RewritesLegacyPlanterCodesAndNothingElse) {
  LevelContent c = base_level();
  c.blocks[0].rows = {"cGc", "GGs"};
  c.blocks[1].rows = {"  G", "   "};
  auto result = validate_level_content(c);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(result->blocks[0].rows, (std::vector<std::string>{"cHc", "HHs"}));
  EXPECT_EQ(result->blocks[1].rows, (std::vector<std::string>{"  H", "   "}));
}

// (1, 0, 0) may come before (0, 1, 0) because y is compared before x; the other way round y falls
// from 1 to 0 and fails. On one spot the layer decides: a gate before a hero passes, and two
// heroes tie, which fails because each object must be strictly after the last.
TEST(LevelValidation, ChecksTheOrderOfObjects) {
  const auto objects = [](std::vector<LevelObject> list) { return [list](LevelContent& c) { c.objects = list; }; };
  const auto gate = object_at(0, 1, 0, thing(GameObjectKind::Gate), ObjectColor::Green);
  const auto warrior = object_at(0, 1, 0, hero(HeroKind::Warrior));
  run({
      {"a gate before a hero on one spot", objects({gate, warrior}), ""},
      {"a hero before a gate on one spot", objects({warrior, gate}), kObjectsMessage},
      {"two heroes on one spot", objects({warrior, object_at(0, 1, 0, hero(HeroKind::Pull))}), kObjectsMessage},
      {"row before column", objects({object_at(1, 0, 0, hero(HeroKind::Pull)), warrior}), ""},
      {"column within a row", objects({warrior, object_at(1, 0, 0, hero(HeroKind::Pull))}), kObjectsMessage},
  });
}

// Columns run 0 to 2 and rows 0 to 1, so x 3 and y 2 are outside. At (2, 0) the wall covers z 0
// and exposes z 1. Pairs are listed in reading order even when they should fail, as with the pad
// at (1, 0) before the hero at (0, 1); otherwise the order check would give the same message and
// hide a broken standing rule.
TEST(LevelValidation, ChecksThatObjectsStand) {
  const auto objects = [](std::vector<LevelObject> list) { return [list](LevelContent& c) { c.objects = list; }; };
  using G = GameObjectKind;
  const auto pad = [](std::uint32_t x, std::uint32_t y) { return object_at(x, y, 0, thing(G::LilyPad)); };
  run({
      {"a hero on a floor", objects({object_at(0, 0, 0, hero(HeroKind::Warrior))}), ""},
      {"a hero under a wall", objects({object_at(2, 0, 0, hero(HeroKind::Warrior))}), kObjectsMessage},
      {"a hero on the wall", objects({object_at(2, 0, 1, hero(HeroKind::Warrior))}), ""},
      {"a hero in the air", objects({object_at(0, 0, 1, hero(HeroKind::Warrior))}), kObjectsMessage},
      {"outside the level", objects({object_at(3, 0, 0, hero(HeroKind::Warrior))}), kObjectsMessage},
      {"below the level", objects({object_at(0, 2, 0, hero(HeroKind::Warrior))}), kObjectsMessage},
      {"a lily pad on a block", objects({pad(0, 0)}), kObjectsMessage},
      {"a lily pad on open water", objects({pad(0, 0)}), "", water_level},
      {"a current on open water", objects({object_at(0, 0, 0, thing(G::Current))}), "", water_level},
      {"a current above open water", objects({object_at(0, 0, 1, thing(G::Current))}), kObjectsMessage, water_level},
      {"a hero on open water", objects({object_at(0, 0, 0, hero(HeroKind::Warrior))}), kObjectsMessage, water_level},
      {"a hero on a lily pad", objects({pad(0, 0), object_at(0, 0, 0, hero(HeroKind::Warrior))}), "", water_level},
      {"a hero beside a lily pad", objects({pad(1, 0), object_at(0, 1, 0, hero(HeroKind::Warrior))}), kObjectsMessage,
       water_level},
      {"a boulder on open water", objects({object_at(0, 0, 0, thing(G::Boulder))}), "", water_level},
      {"a door on open water", objects({object_at(0, 0, 0, thing(G::Door))}), kObjectsMessage, water_level},
      {"a skipping stone over a boulder",
       objects({object_at(0, 0, 0, thing(G::Boulder)), object_at(0, 0, 1, thing(G::SkipStone))}), "", water_level},
      {"a skipping stone beside a crystal",
       objects({object_at(0, 0, 1, thing(G::SkipStone)), object_at(1, 0, 0, thing(G::Crystal))}), kObjectsMessage,
       water_level},
      {"a skipping stone over nothing", objects({object_at(0, 0, 1, thing(G::SkipStone))}), kObjectsMessage,
       water_level},
      {"a skipping stone over a gem",
       objects({object_at(0, 0, 0, thing(G::Gem)), object_at(0, 0, 1, thing(G::SkipStone))}), kObjectsMessage,
       water_level},
  });
}

TEST(LevelValidation, StandingRulesReadTheBlocksAtEachHeight) {
  // A level of one cell, so each slab is a single look and only heights matter. With no slab
  // given, the cell is open water.
  const auto level = [](std::vector<Slab> slabs, std::vector<LevelObject> objects) {
    LevelContent c = water_level();
    c.size = {1, 1};
    c.blocks = std::move(slabs);
    c.objects = std::move(objects);
    return c;
  };
  using G = GameObjectKind;
  const auto boulder0 = object_at(0, 0, 0, thing(G::Boulder));
  const auto stone1 = object_at(0, 0, 1, thing(G::SkipStone));
  // A skipping stone over a boulder needs no block at tops 1 and 2 (0 is open
  // water, or the boulder would stand on a block there).
  EXPECT_TRUE(validate_level_content(level({}, {boulder0, stone1})));
  EXPECT_FALSE(validate_level_content(level({{2, {"c"}}}, {boulder0, stone1})));
  EXPECT_FALSE(validate_level_content(level({{1, {"c"}}}, {boulder0, stone1})));
  // A level whose empty look is void may still hold a lily pad on open water.
  LevelContent pad = level({}, {object_at(0, 0, 0, thing(G::LilyPad))});
  pad.empty = EmptyLook::Void;
  EXPECT_TRUE(validate_level_content(pad));
  // An object at z 36 fails even on a block whose top is 36; 35 is fine.
  EXPECT_FALSE(validate_level_content(level({{36, {"c"}}}, {object_at(0, 0, 36, hero(HeroKind::Warrior))})));
  EXPECT_TRUE(validate_level_content(level({{35, {"c"}}}, {object_at(0, 0, 35, hero(HeroKind::Warrior))})));
  // A wall is a block to stand on.
  EXPECT_TRUE(validate_level_content(level({{4, {"Q"}}}, {object_at(0, 0, 4, hero(HeroKind::Warrior))})));
}

// Each object stands alone on the floor at (0, 0, 0), which suits all of these kinds, so only the
// colour can fail. Colours are allowed kind by kind: a bush takes lime but not red, and green does
// for a gate but not for a monster gate. A door may go without a colour, a gate may not.
TEST(LevelValidation, ChecksColoursByKind) {
  const auto one = [](LevelObject o) { return [o](LevelContent& c) { c.objects = {o}; }; };
  using G = GameObjectKind;
  using C = ObjectColor;
  run({
      {"a gate without a colour", one(object_at(0, 0, 0, thing(G::Gate))), kColorsMessage},
      {"a gate in green", one(object_at(0, 0, 0, thing(G::Gate), C::Green)), ""},
      {"an inverted gate in gold", one(object_at(0, 0, 0, thing(G::InvertedGate), C::Gold)), kColorsMessage},
      {"a switch in orange", one(object_at(0, 0, 0, thing(G::Switch), C::Orange)), ""},
      {"a door in purple", one(object_at(0, 0, 0, thing(G::Door), C::Purple)), kColorsMessage},
      {"a door without a colour", one(object_at(0, 0, 0, thing(G::Door))), ""},
      {"a bush in red", one(object_at(0, 0, 0, thing(G::Bush), C::Red)), kColorsMessage},
      {"a bush in lime", one(object_at(0, 0, 0, thing(G::Bush), C::Lime)), ""},
      {"a boulder in brown", one(object_at(0, 0, 0, thing(G::Boulder), C::Brown)), ""},
      {"a crystal in rose", one(object_at(0, 0, 0, thing(G::Crystal), C::Rose)), ""},
      {"a skipping stone in yellow", one(object_at(0, 0, 0, thing(G::SkipStone), C::Yellow)), ""},
      {"a monster gate in green", one(object_at(0, 0, 0, thing(G::MonsterGate), C::Green)), kColorsMessage},
      {"a hero in blue", one(object_at(0, 0, 0, hero(HeroKind::Charm), C::Blue)), kColorsMessage},
  });
}

// Four faults are planted and removed one at a time, so each message shows which check comes next:
// fog, camera, colours, screenshot. The hero stands on the exposed floor, so its colour is the
// only thing wrong with it.
TEST(LevelValidation, ReportsTheFirstFailureOnly) {
  LevelContent c = base_level();
  c.fog = 7;
  c.camera = 5;
  c.objects = {object_at(0, 0, 0, hero(HeroKind::Warrior), ObjectColor::Red)};
  c.screenshot = "nope";
  EXPECT_EQ(validate_level_content(c).error().text, kFogMessage);
  c.fog.reset();
  EXPECT_EQ(validate_level_content(c).error().text, kCameraMessage);
  c.camera.reset();
  EXPECT_EQ(validate_level_content(c).error().text, kColorsMessage);
  c.objects[0].color.reset();
  EXPECT_EQ(validate_level_content(c).error().text, kScreenshotMessage);
}

// Equality also proves that nothing was normalised, so the sample must keep a trimmed name and no
// legacy "G".
TEST(LevelValidation, PassesTheLargestLevelAsItIs) {
  const LevelContent level = testing::maximum_level();
  auto result = validate_level_content(level);
  ASSERT_TRUE(result) << result.error().text;
  EXPECT_EQ(*result, level);
}

TEST(ScreenshotDataUrl, TakesOnlyCanonicalAvifWithinBounds) {
  const std::string prefix(kScreenshotPrefix);
  // 12 bytes: a box of size 0x1c, "ftyp", "avif" -> 16 symbols, no padding.
  const std::string twelve = testing::avif_data_url(12);
  struct Case {
    const char* what;
    std::string url;
    bool ok;
  };
  std::string no_padding = testing::avif_data_url(13);
  // Stops the test if the sample doesn't end in two pads, since the next line would then cut data
  // instead.
  ASSERT_EQ(no_padding.substr(no_padding.size() - 2), "==");
  no_padding.resize(no_padding.size() - 2);
  std::string spare_bits = testing::avif_data_url(13);  // 13 bytes: the last symbol keeps 4 spare bits
  // The symbol before two pads carries 2 data bits and 4 spare ones. "B" is 1, or 000001 in bits,
  // so a spare bit is set. A decoder that ignored it would let several URLs stand for the same
  // bytes.
  spare_bits[spare_bits.size() - 3] = 'B';
  std::string spare_bits_one = testing::avif_data_url(14);  // 14 bytes: 2 spare bits
  // With one pad, the last symbol carries 4 data bits and 2 spare ones. "b" is 27, or 011011, so
  // both spare bits are set.
  spare_bits_one[spare_bits_one.size() - 2] = 'b';
  std::string with_space = twelve;
  with_space.insert(prefix.size() + 4, " ");
  std::string inner_pad = twelve;
  // Overwrites a symbol in the second group of four, so the payload keeps its 16 characters and
  // only the place of the pad is wrong.
  inner_pad[prefix.size() + 5] = '=';
  // The limit is 512 x 1024 = 524288 decoded bytes. The url-safe payload opens with the 16 symbols
  // of the 12-byte sample, so only "-" and "_" are at fault. The binary strings take an explicit
  // length because they begin with zero bytes, and "ftyp" is a literal of its own since its "f"
  // would be read as one more hex digit of the escape.
  const Case cases[] = {
      {"12 bytes", twelve, true},
      {"the brand avis", testing::avif_data_url(100, "avis"), true},
      {"the brand heic", testing::avif_data_url(100, "heic"), false},
      {"the largest", testing::avif_data_url(524288), true},
      {"one byte too many", testing::avif_data_url(524289), false},
      {"another image type", "data:image/png;base64," + twelve.substr(prefix.size()), false},
      {"no base64 mark", "data:image/avif," + twelve.substr(prefix.size()), false},
      {"padding left out", no_padding, false},
      {"spare bits set, two pads", spare_bits, false},
      {"spare bits set, one pad", spare_bits_one, false},
      {"whitespace", with_space, false},
      {"padding inside", inner_pad, false},
      {"url-safe alphabet", prefix + "AAAAHGZ0eXBhdmlm-_-_", false},
      {"empty payload", prefix, false},
      {"8 bytes, too short for a brand", prefix + testing::base64_encode(std::string("\0\0\0\x1c" "ftyp", 8)), false},
      {"no ftyp", prefix + testing::base64_encode(std::string("\0\0\0\x1c" "moovavif", 12)), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_screenshot_data_url(c.url), c.ok) << c.what;
  // 524288 bytes make 174763 groups of 3, the last one short, so 174763 x 4 = 699052 symbols; the
  // prefix's 23 characters bring that to 699075.
  EXPECT_EQ(testing::avif_data_url(524288).size(), 699075u);
}

}  // namespace
}  // namespace tessaloom::levels
