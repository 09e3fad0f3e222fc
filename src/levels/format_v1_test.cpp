/*
 * Checks the format-1 upgrade at two levels. The first tests build a level in memory, change a few
 * fields and call the upgrade or the floor letter lookup directly, so no validation runs. The
 * later ones feed JSON text to parse_level_content, which picks the format by its number, upgrades
 * format 1 and validates the result. Tables of cases carry a label or the input text into the
 * failure message, to show which case broke.
 */
#include "levels/format_v1.h"

#include <gtest/gtest.h>

#include <functional>

#include "levels/content_write.h"
#include "levels/parse_level_content.h"

namespace tessaloom::levels {
namespace {

using Rows = std::vector<std::string>;

LevelContentV1 v1_level(Rows base) {
  LevelContentV1 c;
  c.id = "0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e";
  c.name = "Old yard";
  // The size is taken from the rows before they are moved away, and it stays as it is when a test
  // edits `base` afterwards. That is how the refusal cases get a grid that disagrees with its
  // size.
  c.size = {static_cast<std::uint32_t>(base.empty() ? 0 : base[0].size()), static_cast<std::uint32_t>(base.size())};
  c.base = std::move(base);
  return c;
}

LevelObjectV1 v1_object(std::uint32_t x, std::uint32_t y, ObjectKind kind) {
  return {x, y, std::nullopt, Facing::East, kind};
}

TEST(FormatOneUpgrade, BuildsAFloorSlabAndAWallSlabFromTheBase) {
  // With no style the level counts as a courtyard, so its three `.` cells are cobblestone and so
  // is the fill. The `#` at (1, 1) gets that fill below and, with no walls grid, an `H` above.
  auto up = upgrade_level_content(v1_level({"..", ".#"}));
  ASSERT_TRUE(up) << up.error().text;
  EXPECT_EQ(up->format, 2u);
  EXPECT_EQ(up->fill, FloorKind::Cobblestone);
  ASSERT_EQ(up->blocks.size(), 2u);
  EXPECT_EQ(up->blocks[0], (Slab{0, {"cc", "cc"}}));
  EXPECT_EQ(up->blocks[1], (Slab{1, {"  ", " H"}}));
  EXPECT_FALSE(up->screenshot_auto);

  // The style changes the floor and the fill to marble but leaves the default wall at `H`.
  auto garden = v1_level({"..", ".#"});
  garden.style = LevelStyle::WalledGarden;
  auto walled = upgrade_level_content(garden);
  ASSERT_TRUE(walled) << walled.error().text;
  EXPECT_EQ(walled->fill, FloorKind::Marble);
  EXPECT_EQ(walled->blocks[0], (Slab{0, {"mm", "mm"}}));
  EXPECT_EQ(walled->blocks[1], (Slab{1, {"  ", " H"}}));
}

TEST(FormatOneUpgrade, LeavesOutEmptySlabs) {
  // No `#` means a wall grid of spaces, which is dropped, so the one slab left must be the floor
  // at top 0. A level with no cells at all is still upgraded, to an empty list of blocks.
  auto floors_only = upgrade_level_content(v1_level({". ", " ."}));
  ASSERT_TRUE(floors_only);
  ASSERT_EQ(floors_only->blocks.size(), 1u);
  EXPECT_EQ(floors_only->blocks[0].top, 0u);
  auto nothing = upgrade_level_content(v1_level({"  ", "  "}));
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->blocks.empty());
}

TEST(FormatOneUpgrade, ChoosesTheFillByCountingFloorLetters) {
  struct Case {
    Rows floors;
    std::optional<LevelStyle> style;
    FloorKind fill;
  };
  // The first case counts one `c`, two `m` and one `p`, so marble wins over the courtyard's
  // cobblestone. The 2 to 2 ties of `c` and `m` go to whichever of them the style names. In
  // `cp`/`cp` the walled garden's marble has no cells, so it loses, and cobblestone comes before
  // parquet.
  const Case cases[] = {
      {{"cm", "mp"}, LevelStyle::Courtyard, FloorKind::Marble},
      {{"cm", "cm"}, LevelStyle::Courtyard, FloorKind::Cobblestone},
      {{"cm", "cm"}, std::nullopt, FloorKind::Cobblestone},
      {{"cm", "cm"}, LevelStyle::WalledGarden, FloorKind::Marble},
      {{"cp", "cp"}, LevelStyle::WalledGarden, FloorKind::Cobblestone},
      {{"pp", "pm"}, LevelStyle::Courtyard, FloorKind::Parquet},
  };
  for (const auto& c : cases) {
    auto level = v1_level({"..", ".."});
    level.floors = c.floors;
    level.style = c.style;
    auto up = upgrade_level_content(level);
    ASSERT_TRUE(up) << up.error().text;
    EXPECT_EQ(up->fill, c.fill) << c.floors[0] << "/" << c.floors[1];
    // Every base cell is `.`, so the floor rows must come out as the letters that went in,
    // whatever the fill is.
    EXPECT_EQ(up->blocks[0].rows, c.floors);
  }
}

TEST(FormatOneUpgrade, PutsTheFillOrTheFloorLetterUnderWalls) {
  // The `m` lies under a wall and isn't counted, so the single `p` decides the fill. It stays in
  // its own cell, while the two blank wall cells take the fill, which gives `pp` and `mp`.
  auto level = v1_level({".#", "##"});
  level.floors = Rows{"p ", "m "};
  auto up = upgrade_level_content(level);
  ASSERT_TRUE(up) << up.error().text;
  EXPECT_EQ(up->fill, FloorKind::Parquet);  // one `.` cell, parquet
  EXPECT_EQ(up->blocks[0].rows, (Rows{"pp", "mp"}));

  // A given fill skips the counting. It goes under the `#` only.
  auto given = v1_level({".#"});
  given.fill = FloorKind::Parquet;
  auto with_fill = upgrade_level_content(given);
  ASSERT_TRUE(with_fill) << with_fill.error().text;
  EXPECT_EQ(with_fill->fill, FloorKind::Parquet);
  EXPECT_EQ(with_fill->blocks[0].rows, (Rows{"cp"}));  // the `.` keeps the style's floor
}

TEST(FormatOneUpgrade, TranslatesWallLetters) {
  // One wall for each letter that wall_code knows. All become their own capital except `g`, the
  // fifth, which becomes `H` like the first.
  auto level = v1_level({"#############"});
  level.walls = Rows{"hcjqgtsreubky"};
  auto up = upgrade_level_content(level);
  ASSERT_TRUE(up) << up.error().text;
  EXPECT_EQ(up->blocks[1].rows, (Rows{"HCJQHTSREUBKY"}));
  auto style = v1_level({"#"});
  style.style = LevelStyle::WalledGarden;
  EXPECT_EQ(upgrade_level_content(style)->blocks[1].rows, (Rows{"H"}));
}

TEST(FormatOneUpgrade, RefusesGridsThatDontFit) {
  const std::string base_message = "the level's base tiles don't fit its size";
  const std::string floors_message = "the level's floors don't fit its base";
  const std::string walls_message = "the level's walls don't fit its base";
  struct Case {
    const char* what;
    std::function<void(LevelContentV1&)> edit;
    std::string message;
  };
  // Each edit breaks one rule of a level that is otherwise accepted. `.é` fails on length, since
  // `é` takes two bytes in UTF-8 and the row then has three bytes for two columns. ` H` fails
  // because capitals are format-2 codes, not format-1 letters.
  const Case cases[] = {
      {"a base row one short", [](LevelContentV1& c) { c.base[1] = "."; }, base_message},
      {"a base row missing", [](LevelContentV1& c) { c.base.pop_back(); }, base_message},
      {"a base letter", [](LevelContentV1& c) { c.base[0] = ".x"; }, base_message},
      {"a multi-byte base character", [](LevelContentV1& c) { c.base[0] = ".é"; }, base_message},
      {"a floors space on a floor", [](LevelContentV1& c) { c.floors = Rows{" c", "c "}; }, floors_message},
      {"a floors letter on empty", [](LevelContentV1& c) { c.floors = Rows{"cc", "cc"}; }, floors_message},
      {"a floors row short", [](LevelContentV1& c) { c.floors = Rows{"cc", "c"}; }, floors_message},
      {"a wrong floors letter", [](LevelContentV1& c) { c.floors = Rows{"cx", "c "}; }, floors_message},
      {"a walls space on a wall", [](LevelContentV1& c) { c.walls = Rows{"  ", "  "}; }, walls_message},
      {"a walls letter on a floor", [](LevelContentV1& c) { c.walls = Rows{"h ", "  "}; }, walls_message},
      {"an unknown wall letter", [](LevelContentV1& c) { c.walls = Rows{" H", "  "}; }, walls_message},
      {"a lily pad",
       [](LevelContentV1& c) { c.objects = {v1_object(0, 0, ObjectKind::game_object(GameObjectKind::LilyPad))}; },
       "a level of format 1 can't have a lily pad or a current"},
      {"a current",
       [](LevelContentV1& c) { c.objects = {v1_object(0, 1, ObjectKind::game_object(GameObjectKind::Current))}; },
       "a level of format 1 can't have a lily pad or a current"},
  };
  for (const auto& c : cases) {
    // A fresh level for each case, so that one edit can't cause the refusal expected of the next.
    auto level = v1_level({".#", ". "});
    c.edit(level);
    auto up = upgrade_level_content(level);
    ASSERT_FALSE(up) << c.what;
    EXPECT_EQ(up.error().text, c.message) << c.what;
  }
  // A `#` cell takes a space or a floor letter in `floors`.
  auto under = v1_level({".#", ". "});
  under.floors = Rows{"cm", "c "};
  EXPECT_TRUE(upgrade_level_content(under));
}

TEST(FormatOneUpgrade, KeepsObjectsInTheirOrderAtHeightZero) {
  auto level = v1_level({"...", "..."});
  // The object at (2, 1) comes before the one at (0, 0), so sorting by position would fail the
  // test. The second is written out in full to give it a color and another facing.
  level.objects = {v1_object(2, 1, ObjectKind::hero(HeroKind::Pull)),
                   {0, 0, ObjectColor::Gold, Facing::South, ObjectKind::game_object(GameObjectKind::Door)}};
  level.sun = 7.5;
  level.fog = 10;
  level.camera = 60;
  level.empty = EmptyLook::Water;
  level.screenshot = "s";
  auto up = upgrade_level_content(level);
  ASSERT_TRUE(up) << up.error().text;
  ASSERT_EQ(up->objects.size(), 2u);
  EXPECT_EQ(up->objects[0], (LevelObject{2, 1, 0, std::nullopt, Facing::East, ObjectKind::hero(HeroKind::Pull)}));
  EXPECT_EQ(up->objects[1],
            (LevelObject{0, 0, 0, ObjectColor::Gold, Facing::South, ObjectKind::game_object(GameObjectKind::Door)}));
  EXPECT_EQ(up->sun, 7.5);
  EXPECT_EQ(up->fog, 10u);
  EXPECT_EQ(up->camera, 60u);
  EXPECT_EQ(up->empty, EmptyLook::Water);
  EXPECT_EQ(up->screenshot, "s");
  EXPECT_EQ(up->name, "Old yard");
}

TEST(FloorLetters, AreReadOnlyWhereThereIsALetter) {
  auto level = v1_level({"...", "..."});
  EXPECT_FALSE(floor_letter_at(level, 0, 0));
  // These rows don't fit the base on purpose, as the lookup must do its own bounds checks. (3, 0)
  // is past the end of a row, (0, 1) holds a character that is no floor letter, (1, 1) is past the
  // short row, and (0, 2) has no row.
  level.floors = Rows{"cmp", "x"};
  EXPECT_EQ(floor_letter_at(level, 1, 0), FloorKind::Marble);
  EXPECT_EQ(floor_letter_at(level, 2, 0), FloorKind::Parquet);
  EXPECT_FALSE(floor_letter_at(level, 3, 0));
  EXPECT_FALSE(floor_letter_at(level, 0, 1));
  EXPECT_FALSE(floor_letter_at(level, 1, 1));
  EXPECT_FALSE(floor_letter_at(level, 0, 2));
}

// An object left open after a comma, so each test adds the remaining fields and the closing brace.
// The spaces around the name are there to be trimmed.
constexpr std::string_view kV1Head =
    R"({"format":1,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"  Old yard ",)"
    R"("size":{"columns":2,"rows":2},"empty":"void",)";

TEST(ParseLevelContent, UpgradesFormatOneAndValidatesTheResult) {
  const std::string text = std::string(kV1Head) +
                           R"("base":["..",".#"],"walls":["  "," g"],)"
                           R"("objects":[{"kind":"warrior","x":0,"y":0,"facing":"east"},)"
                           R"({"kind":"boulder","x":1,"y":0,"facing":"north","color":"grey"}]})";
  auto content = parse_level_content(text);
  ASSERT_TRUE(content) << content.error().text;
  // Comparing the whole text also fixes the order of the fields and shows that a missing color is
  // left out rather than written as null. The wall letter `g` arrives as `H`, and both objects
  // gain a `z` of 0.
  EXPECT_EQ(serialize_level_content(*content),
            R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"Old yard",)"
            R"("size":{"columns":2,"rows":2},"empty":"void","fill":"cobblestone",)"
            R"("blocks":[{"top":0,"rows":["cc","cc"]},{"top":1,"rows":["  "," H"]}],)"
            R"("objects":[{"kind":"warrior","x":0,"y":0,"z":0,"facing":"east"},)"
            R"({"kind":"boulder","x":1,"y":0,"z":0,"facing":"north","color":"grey"}]})");
}

TEST(ParseLevelContent, RefusesWhatEachStepRefuses) {
  struct Case {
    std::string text;
    std::string message;  // a prefix
  };
  // Cases below cut this text by position: dropping the last character reopens the object for
  // another field, and `substr(11)` drops `{"format":2` so that another number can go in front.
  // Its start must keep that exact length.
  const std::string valid2 =
      R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"n","size":{"columns":1,"rows":1},)"
      R"("empty":"void","blocks":[],"objects":[]})";
  // The cases run roughly in the order of the steps: JSON syntax, format number, fields, upgrade,
  // validation. A format of 3 with a stray field must get the message about formats, which shows
  // that the number is judged before the fields.
  const Case cases[] = {
      {"not json", "parse error at line 1"},
      {R"({"name":"n"})", "missing field `format`"},
      {R"({"format":"2"})", "invalid type: string \"2\", expected u32"},
      {R"({"format":0})", "this app reads level formats 1 and 2, not 0"},
      {R"({"format":3,"anything":true})", "this app reads level formats 1 and 2, not 3"},
      {R"({"format":2,"name":"n"})", "missing field `id`"},
      {std::string(kV1Head) + R"("blocks":[],"base":[],"objects":[]})", "unknown field `blocks`"},
      {std::string(kV1Head) + R"("base":["..","."],"objects":[]})", "the level's base tiles don't fit its size"},
      {std::string(kV1Head) + R"("base":["..",".."],"objects":[{"kind":"lily-pad","x":0,"y":0,"facing":"east"}]})",
       "a level of format 1 can't have a lily pad or a current"},
      // objects on a wall cell or on empty cells don't stand after the upgrade
      {std::string(kV1Head) + R"("base":["..",".#"],"objects":[{"kind":"warrior","x":1,"y":1,"facing":"east"}]})",
       "a level's objects must stand"},
      {std::string(kV1Head) + R"("base":["..",". "],"objects":[{"kind":"door","x":1,"y":1,"facing":"east"}]})",
       "a level's objects must stand"},
      // the upgrade keeps the order, the validation then refuses it
      {std::string(kV1Head) + R"("base":["..",".."],"objects":[{"kind":"warrior","x":0,"y":1,"facing":"east"},)"
                              R"({"kind":"pull","x":0,"y":0,"facing":"east"}]})",
       "a level's objects must stand"},
      {valid2.substr(0, valid2.size() - 1) + R"(,"fog":7})", "the fog must be 0 to 100, in steps of 5"},
      // a whole format-2 record with another number still gets the formats message
      {R"({"format":3)" + valid2.substr(11), "this app reads level formats 1 and 2, not 3"},
      {R"({"format":1)" + valid2.substr(11), "unknown field `blocks`"},
  };
  for (const auto& c : cases) {
    auto content = parse_level_content(c.text);
    ASSERT_FALSE(content) << c.text;
    EXPECT_TRUE(content.error().text.starts_with(c.message)) << c.text << " -> " << content.error().text;
  }
  // The unchanged text must be accepted, or the refusals built from it would prove nothing about
  // the change each one makes.
  EXPECT_TRUE(parse_level_content(valid2));
  // Rocks, crystals and skipping stones on empty cells float on open water.
  EXPECT_TRUE(parse_level_content(std::string(kV1Head) +
                                  R"("base":["  ","  "],"objects":[{"kind":"crystal","x":1,"y":1,"facing":"east"}]})"));
}

TEST(ParseLevelContent, NormalisesWhatItReadsInFormatTwo) {
  // Format 2 skips the upgrade, so reading it has to trim the name and turn the planter's `G` into
  // `H` by itself, to match what the upgrade does with `g`.
  auto content = parse_level_content(
      R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":" n ","size":{"columns":1,"rows":1},)"
      R"("empty":"void","blocks":[{"top":0,"rows":["G"]}],"objects":[]})");
  ASSERT_TRUE(content) << content.error().text;
  EXPECT_EQ(content->name, "n");
  EXPECT_EQ(content->blocks[0].rows[0], "H");
}

}  // namespace
}  // namespace tessaloom::levels
