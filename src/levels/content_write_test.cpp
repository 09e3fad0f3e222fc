/*
 * Pins the writer's output byte for byte, since the stored text and its hash depend on it.
 * Expected texts are spelled out as literals, so a changed key order, escape or number form fails
 * here even if the result is still valid JSON. Strings and numbers are also read back, to show
 * that the form loses nothing. The last test sends the largest sample level through both readers
 * and compares the text again.
 */
#include "levels/content_write.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "levels/content_read.h"
#include "levels/parse_level_content.h"
#include "testing/level_samples.h"

namespace tessaloom::levels {
namespace {

// Starts from the sample level with most optional keys unset, then sets them, so both forms of the
// object are covered, commas included.
TEST(LevelContentWriter, WritesCompactMembersInDeclarationOrderLeavingOutUnsetOnes) {
  LevelContent c = testing::small_level();
  // A whole number on purpose: the expected text has "18.0", not "18".
  c.sun = 18;
  EXPECT_EQ(serialize_level_content(c),
            R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"Small yard",)"
            R"("size":{"columns":3,"rows":2},"empty":"void","sun":18.0,)"
            R"("blocks":[{"top":0,"rows":["ccc","ccc"]},{"top":1,"rows":["  H","   "]}],)"
            R"("objects":[{"kind":"warrior","x":0,"y":0,"z":0,"facing":"south"},)"
            R"({"kind":"door","x":1,"y":1,"z":0,"facing":"north","color":"gold"}]})");

  c.sun = 16.5;
  c.fog = 20;
  c.camera = 45;
  c.fill = FloorKind::Parquet;
  c.empty = EmptyLook::Water;
  c.screenshot_auto = true;
  c.screenshot = "data:image/avif;base64,AAAA";
  // An empty list must still appear, as "blocks":[], unlike an unset optional. Cutting the objects
  // to one drops the door, the only one with a color.
  c.blocks.clear();
  c.objects.resize(1);
  EXPECT_EQ(serialize_level_content(c),
            R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"Small yard",)"
            R"("size":{"columns":3,"rows":2},"empty":"water","sun":16.5,"fog":20,"camera":45,"fill":"parquet",)"
            R"("blocks":[],"objects":[{"kind":"warrior","x":0,"y":0,"z":0,"facing":"south"}],)"
            R"("screenshotAuto":true,"screenshot":"data:image/avif;base64,AAAA"})");
}

TEST(LevelContentWriter, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The NUL case passes its length, 3, because a string built from the bare literal would end at
  // the first zero byte. DEL, the slash and U+2028 and U+2029 are here to show that they stay
  // unescaped, though some other JSON writers escape them.
  const Case cases[] = {
      {"Größte Ebene — 最大 🌊", "\"Größte Ebene — 最大 🌊\""},
      {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\b\f\n\r\t\x01\x1f", R"("\b\f\n\r\t\u0001\u001f")"},
      {"\x7f/</script>", "\"\x7f/</script>\""},
      {"\u2028\u2029", "\"\u2028\u2029\""},
  };
  for (const auto& c : cases) {
    std::string out;
    write_json_string(out, c.text);
    EXPECT_EQ(out, c.json);
    // The same text then goes through a whole level as its name, so the project's own reader has
    // to undo each escape the writer made.
    LevelContent content = testing::small_level();
    content.name = c.text;
    auto back = read_level_content(serialize_level_content(content));
    // ASSERT rather than EXPECT, as the next line dereferences the result and a failed read holds
    // no level.
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back->name, c.text);
  }
}

TEST(LevelContentWriter, WritesTheSunAsTheShortestPlainDecimalThatReadsBack) {
  struct Case {
    double sun;
    std::string text;
  };
  const Case cases[] = {
      {16.5, "16.5"},
      {18, "18.0"},
      {6.25, "6.25"},
      {0.1, "0.1"},
      {-0.0, "-0.0"},
      {1.0 / 3, "0.3333333333333333"},
      {100000, "100000.0"},
      {1e-4, "0.0001"},
      // Past 2^53 the whole digits are the double's exact value, which
      // fixed notation can't shorten: still no exponent, and ".0" after.
      {1e300,
       "10000000000000000525047602552044202487044685811081591549158541155118024579889081957863713750804478640437044438"
       "32883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119"
       "038967640880074652742780142494579258788820056842838115669472196386865459400540160.0"},
      // The longest texts a finite double takes in this form.
      {-std::numeric_limits<double>::denorm_min(), "-0." + std::string(323, '0') + "5"},
      {-std::numeric_limits<double>::max(),
       "-1797693134862315708145274237317043567980705675258449965989174768031572607800285387605895586327668781715404589"
       "53514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583"
       "236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.0"},
  };
  for (const auto& c : cases) {
    std::string out;
    write_json_double(out, c.sun);
    EXPECT_EQ(out, c.text);
    // Equality of doubles can't tell -0.0 from 0.0, so for that case the sign is checked by the
    // text comparison above.
    EXPECT_EQ(Json::parse(out).get<double>(), c.sun) << c.text;
  }
}

TEST(LevelContentWriter, FieldWritersAppendOneMemberEach) {
  const LevelContent c = testing::small_level();
  // The test supplies the braces and commas itself, as a caller of the field writers must. The
  // bare record writers for size and slab get their keys here too, since they append just the
  // value.
  std::string out = "{";
  serialize_empty_field(out, "empty", EmptyLook::Water);
  out += ',';
  serialize_objects_field(out, c.objects);
  out += ",\"size\":";
  serialize_size(out, c.size);
  out += ",\"slab\":";
  serialize_slab(out, c.blocks[1]);
  out += '}';
  EXPECT_EQ(out, R"({"empty":"water","objects":[{"kind":"warrior","x":0,"y":0,"z":0,"facing":"south"},)"
                 R"({"kind":"door","x":1,"y":1,"z":0,"facing":"north","color":"gold"}],)"
                 R"("size":{"columns":3,"rows":2},"slab":{"top":1,"rows":["  H","   "]}})");
  std::string empty_objects;
  serialize_objects_field(empty_objects, {});
  EXPECT_EQ(empty_objects, R"("objects":[])");
}

// Byte equality after a read and a second write shows that the writer's form is stable: saving a
// level that was loaded unchanged gives the same text, and so the same hash.
TEST(LevelContentWriter, RoundTripsTheLargestLevelByteForByte) {
  const LevelContent level = testing::maximum_level();
  const std::string text = serialize_level_content(level);
  auto read = read_level_content(text);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(*read, level);
  auto parsed = parse_level_content(text);
  ASSERT_TRUE(parsed) << parsed.error().text;
  EXPECT_EQ(serialize_level_content(*parsed), text);
  // nlohmann reads it as the same document.
  EXPECT_EQ(Json::parse(text).dump(), text);
}

}  // namespace
}  // namespace tessaloom::levels
