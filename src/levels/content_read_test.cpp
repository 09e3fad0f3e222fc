/*
 * Checks the level readers against literal JSON texts: what they accept, the exact wording of what
 * they refuse, and whether an error ends with a position. Tests of format-2 levels mostly start
 * from one small valid level and change a single member, so an expected error can have only that
 * change as its cause. The text is then read directly or parsed first and visited, and the result
 * is compared field by field or through the serializer. The last tests cover the format probe and
 * the format-1 reader, which get hand-written texts because their shapes differ. The tests share
 * no state and can run in any order.
 */
#include "levels/content_read.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/utf8_check.h"
#include "levels/content_write.h"

namespace tessaloom::levels {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// A valid format-2 level as text, with members replaced (an empty value
// removes the member) or appended.
std::string level_text(const Members& changes = {}) {
  // Values are raw JSON text, so a string carries its own quotes and a change can put in a wrong
  // type or broken syntax. Without changes this is a level of two columns and one row with one
  // slab and one object, holding none of the optional members.
  Members members = {
      {"format", "2"},
      {"id", R"("0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e")"},
      {"name", R"("Yard")"},
      {"size", R"({"columns":2,"rows":1})"},
      {"empty", R"("void")"},
      {"blocks", R"([{"top":0,"rows":["cc"]}])"},
      {"objects", R"([{"kind":"warrior","x":0,"y":0,"z":0,"facing":"north"}])"},
  };
  // Changes apply in order and match by name, so the result never holds the same key twice; a test
  // for duplicates has to write its text by hand.
  for (const auto& change : changes) {
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == change.first; });
    if (it == members.end()) {
      // A new key goes after `objects`, whatever its declared place. An empty value removes only a
      // key that is already there; with a new key it would leave `"key":` with nothing behind it,
      // which isn't JSON.
      members.push_back(change);
    } else if (change.second.empty()) {
      members.erase(it);
    } else {
      it->second = change.second;
    }
  }
  std::string text = "{";
  for (const auto& [key, value] : members) {
    // Only the opening brace is there before the first member, so a size above 1 means a comma is
    // due.
    if (text.size() > 1) text += ',';
    text += '"' + key + "\":" + value;
  }
  return text + "}";
}

// Replaces the whole list, so the given object is the only one. The text goes in unchecked and may
// be malformed on purpose.
std::string with_object(const std::string& object) { return level_text({{"objects", "[" + object + "]"}}); }

// The error without its " at line L column C" ending.
std::string without_position(const std::string& text) {
  // Searches from the end, so an earlier " at line " inside echoed input doesn't cut the message
  // short. Text without the ending comes back unchanged.
  const auto at = text.rfind(" at line ");
  return at == std::string::npos ? text : text.substr(0, at);
}

// The optional members are appended after `objects`, out of declared order, so this also shows
// that key order doesn't matter in the object form.
TEST(LevelContentReader, ReadsEveryMemberOfAFullLevel) {
  const std::string text = level_text({
      {"sun", "16.5"},
      {"fog", "20"},
      {"camera", "45"},
      {"fill", R"("parquet")"},
      {"objects", R"([{"kind":"gate","x":1,"y":0,"z":0,"facing":"west","color":"blue"}])"},
      {"screenshotAuto", "true"},
      {"screenshot", R"("data:image/avif;base64,AAAA")"},
  });
  auto content = read_level_content(text);
  // Must be an ASSERT: it leaves the test before the lines below look inside a result that holds
  // an error. The streamed error text is evaluated only on failure.
  ASSERT_TRUE(content) << content.error().text;
  EXPECT_EQ(content->format, 2u);
  EXPECT_EQ(content->id, "0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e");
  EXPECT_EQ(content->name, "Yard");
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(content->size, (Size{2, 1}));
  EXPECT_EQ(content->empty, EmptyLook::Void);
  EXPECT_EQ(content->sun, 16.5);
  EXPECT_EQ(content->fog, 20u);
  EXPECT_EQ(content->camera, 45u);
  EXPECT_EQ(content->fill, FloorKind::Parquet);
  ASSERT_EQ(content->blocks.size(), 1u);
  EXPECT_EQ(content->blocks[0], (Slab{0, {"cc"}}));
  ASSERT_EQ(content->objects.size(), 1u);
  // The initializer puts the color before the facing and the kind last, unlike the JSON order of
  // kind, x, y, z, facing, color.
  EXPECT_EQ(content->objects[0],
            (LevelObject{1, 0, 0, ObjectColor::Blue, Facing::West, ObjectKind::game_object(GameObjectKind::Gate)}));
  EXPECT_TRUE(content->screenshot_auto);
  EXPECT_EQ(content->screenshot, "data:image/avif;base64,AAAA");
}

TEST(LevelContentReader, LeavesAbsentOptionalMembersUnset) {
  auto content = read_level_content(level_text());
  ASSERT_TRUE(content) << content.error().text;
  // Tests whether each optional holds a value, not what it holds: a sun of 0 would count as set
  // and fail here.
  EXPECT_FALSE(content->sun || content->fog || content->camera || content->fill || content->screenshot);
  EXPECT_FALSE(content->screenshot_auto);
  EXPECT_FALSE(content->objects[0].color);
}

TEST(LevelContentReader, TakesWholeNumbersForFogAndCameraAndAnyNumberForTheSun) {
  struct Case {
    // Fields left empty in a row expect an unset optional, so each row also checks that the other
    // two members stay absent.
    Members members;
    std::optional<double> sun;
    std::optional<std::uint32_t> fog, camera;
  };
  // For fog and camera the value counts, not the spelling: `1e1` is 10, and `-0.0` is 0 although
  // it has a sign. 4294967295 is 2^32 - 1, the largest value the 32-bit field can hold. The sun
  // goes the other way, taking the integer `18` as 18.0 and also negative numbers.
  const Case cases[] = {
      {{{"fog", "20.0"}}, {}, 20u, {}},
      {{{"fog", "1e1"}}, {}, 10u, {}},
      {{{"fog", "-0.0"}}, {}, 0u, {}},
      {{{"camera", "4294967295"}}, {}, {}, 4294967295u},
      {{{"camera", "5E1"}}, {}, {}, 50u},
      {{{"sun", "18"}}, 18.0, {}, {}},
      {{{"sun", "-3"}}, -3.0, {}, {}},
      {{{"sun", "6.25e0"}}, 6.25, {}, {}},
  };
  for (const auto& c : cases) {
    const std::string text = level_text(c.members);
    auto content = read_level_content(text);
    ASSERT_TRUE(content) << text << " -> " << content.error().text;
    EXPECT_EQ(content->sun, c.sun) << text;
    EXPECT_EQ(content->fog, c.fog) << text;
    EXPECT_EQ(content->camera, c.camera) << text;
  }
}

TEST(LevelContentReader, RefusesEveryBreachOfTheReadingRules) {
  struct Case {
    std::string text;
    std::string message;  // compared without the position ending
  };
  // Has no braces, so a row can add one more member before closing the object.
  const std::string object = R"("kind":"warrior","x":0,"y":0,"z":0,"facing":"north")";
  // The first breach met decides the message: the text with two names also lacks required keys,
  // but the duplicate is reported. `-0` is refused for `format` by its spelling, though its value
  // is zero. The 30-digit `top` doesn't fit in 64 bits, yet its digits must be echoed exactly.
  // `1e10` is whole but above 4294967295, so it gets the same fixed message as a fraction. A
  // quoted fog is a type error instead, because it isn't a number at all.
  const Case cases[] = {
      // keys
      {level_text({{"colour", "1"}}),
       "unknown field `colour`, expected one of `format`, `id`, `name`, `size`, `empty`, `sun`, `fog`, `camera`, "
       "`fill`, `blocks`, `objects`, `screenshotAuto`, `screenshot`"},
      {level_text({{"size", R"({"columns":2,"rows":1,"depth":1})"}}),
       "unknown field `depth`, expected one of `columns`, `rows`"},
      {level_text({{"blocks", R"([{"top":0,"rows":["cc"],"look":"c"}])"}}),
       "unknown field `look`, expected one of `top`, `rows`"},
      {with_object("{" + object + R"(,"w":1})"),
       "unknown field `w`, expected one of `kind`, `x`, `y`, `z`, `facing`, `color`"},
      {R"({"name":"a","name":"b"})", "duplicate field `name`"},
      {with_object("{" + object + R"(,"x":1})"), "duplicate field `x`"},
      {level_text({{"empty", ""}}), "missing field `empty`"},
      {level_text({{"size", R"({"columns":2})"}}), "missing field `rows`"},
      {with_object(R"({"kind":"warrior","x":0,"y":0,"facing":"north"})"), "missing field `z`"},
      // null never stands for an absent key
      {level_text({{"sun", "null"}}), "invalid type: null, expected f64"},
      {level_text({{"screenshot", "null"}}), "invalid type: null, expected a string"},
      {level_text({{"fill", "null"}}), "invalid type: null, expected one of `cobblestone`, `marble`, `parquet`"},
      {with_object("{" + object + R"(,"color":null})"),
       "invalid type: null, expected one of `green`, `blue`, `purple`, `orange`, `gold`, `yellow`, `lime`, "
       "`cyan`, `magenta`, `rose`, `red`, `brown`, `grey`"},
      // integers only
      {with_object(R"({"kind":"warrior","x":1.0,"y":0,"z":0,"facing":"north"})"),
       "invalid type: floating point `1.0`, expected u32"},
      {level_text({{"format", "2.0"}}), "invalid type: floating point `2.0`, expected u32"},
      {level_text({{"format", "2e0"}}), "invalid type: floating point `2e0`, expected u32"},
      {level_text({{"format", "-0"}}), "invalid value: integer `-0`, expected u32"},
      {level_text({{"size", R"({"columns":-2,"rows":1})"}}), "invalid value: integer `-2`, expected u32"},
      {level_text({{"size", R"({"columns":4294967296,"rows":1})"}}),
       "invalid value: integer `4294967296`, expected u32"},
      {level_text({{"blocks", R"([{"top":123456789012345678901234567890,"rows":[]}])"}}),
       "invalid value: integer `123456789012345678901234567890`, expected u32"},
      {level_text({{"format", R"("2")"}}), R"(invalid type: string "2", expected u32)"},
      // whole numbers
      {level_text({{"fog", "2.5"}}), "the fog must be a whole number"},
      {level_text({{"fog", "4294967296"}}), "the fog must be a whole number"},
      {level_text({{"camera", "-5"}}), "the camera's angle must be a whole number"},
      {level_text({{"camera", "1e10"}}), "the camera's angle must be a whole number"},
      {level_text({{"fog", R"("5")"}}), R"(invalid type: string "5", expected u32)"},
      // only true
      {level_text({{"screenshotAuto", "false"}}), "screenshotAuto is only ever true"},
      {level_text({{"screenshotAuto", "1"}}), "invalid type: integer `1`, expected a boolean"},
      // closed word lists
      {with_object(R"({"kind":"wizard","x":0,"y":0,"z":0,"facing":"north"})"),
       "data did not match any variant of untagged enum ObjectKind"},
      {with_object(R"({"kind":7,"x":0,"y":0,"z":0,"facing":"north"})"),
       "data did not match any variant of untagged enum ObjectKind"},
      {with_object(R"({"kind":{"hero":"warrior"},"x":0,"y":0,"z":0,"facing":"north"})"),
       "data did not match any variant of untagged enum ObjectKind"},
      {with_object(R"({"kind":"warrior","x":0,"y":0,"z":0,"facing":"up"})"),
       "unknown variant `up`, expected one of `north`, `east`, `south`, `west`"},
      {level_text({{"empty", R"("lava")"}}), "unknown variant `lava`, expected one of `void`, `water`"},
      {level_text({{"fill", R"("Marble")"}}),
       "unknown variant `Marble`, expected one of `cobblestone`, `marble`, `parquet`"},
      // shapes
      {level_text({{"size", R"("2x1")"}}), R"(invalid type: string "2x1", expected struct Size)"},
      {level_text({{"blocks", R"({"top":0})"}}), "invalid type: map, expected a sequence"},
      {level_text({{"blocks", R"([{"top":0,"rows":["cc",5]}])"}}), "invalid type: integer `5`, expected a string"},
      {level_text({{"name", R"(["a"])"}}), "invalid type: sequence, expected a string"},
      {"[2]", "invalid length 1, expected struct LevelContent with 13 elements"},
      {"7", "invalid type: integer `7`, expected struct LevelContent"},
  };
  for (const auto& c : cases) {
    auto content = read_level_content(c.text);
    ASSERT_FALSE(content) << c.text;
    // A fixed message passes through the helper unchanged, so this loop can't tell whether a
    // position was present; the next test compares whole texts for that.
    EXPECT_EQ(without_position(content.error().text), c.message) << c.text;
  }
}

TEST(LevelContentReader, FixedMessagesCarryNoPositionWhileTypeErrorsEndWithLineAndColumn) {
  auto fog = read_level_content(level_text({{"fog", "2.5"}}));
  ASSERT_FALSE(fog);
  EXPECT_EQ(fog.error().text, "the fog must be a whole number");

  auto kind = read_level_content(with_object(R"({"kind":"wizard","x":0,"y":0,"z":0,"facing":"north"})"));
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error().text, "data did not match any variant of untagged enum ObjectKind");

  auto typed = read_level_content("{\"format\":2,\n  \"id\":5}");
  ASSERT_FALSE(typed);
  EXPECT_EQ(typed.error().text, "invalid type: integer `5`, expected a string at line 2 column 8");

  // Column 12 is the closing brace: a key can be called missing only once the object has ended.
  // Many are absent here, and `id` is named as the first in declared order.
  auto missing = read_level_content("{\"format\":2}");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "missing field `id` at line 1 column 12");
}

TEST(LevelContentReader, RefusesTextThatIsNotOneJsonValue) {
  // In turn: no value, an unclosed object, text after the value, a missing colon, a byte that
  // never occurs in UTF-8, a well-formed four-byte character where a value belongs, and a lead
  // byte whose continuation bytes are missing. The fifth and seventh would make the message itself
  // invalid UTF-8 if it quoted the input.
  for (const std::string& text : {std::string(""), std::string("{"), level_text() + " x", std::string("{\"format\" 2}"),
                                 std::string("{\"name\":\"\xff\"}"), std::string("{\"format\":\xF0\x9F\x99\x82}"),
                                 std::string("{\"name\":\"caf\xE9\"}")}) {
    auto content = read_level_content(text);
    ASSERT_FALSE(content) << text;
    EXPECT_TRUE(content.error().text.starts_with("parse error at line ")) << content.error().text;
    // The text around the failure is never quoted: it may be half a character.
    EXPECT_TRUE(is_valid_utf8(content.error().text)) << content.error().text;
  }
  // Whitespace is fine on both sides of the value; only other trailing text, like the ` x` above,
  // is refused.
  EXPECT_TRUE(read_level_content(" \n" + level_text() + "\t\r\n "));

  // An unterminated screenshot is not quoted back whole.
  auto cut = read_level_content(level_text({{"screenshot", "\"data:" + std::string(100000, 'A')}}));
  // The value opens a quote and never closes it. As the last member it also swallows the closing
  // brace, so the string runs to the end of the text, over 100000 characters, while the message
  // has to stay under 300.
  ASSERT_FALSE(cut);
  EXPECT_TRUE(cut.error().text.starts_with("parse error at line 1, column ")) << cut.error().text;
  EXPECT_LT(cut.error().text.size(), 300u);
}

TEST(LevelContentReader, EchoesLongAndControlTextsShortAndOnOneLine) {
  // The doubled backslash leaves the JSON escape `\n` in the text, which decodes to a real line
  // break. A raw line break inside the string would be malformed JSON and never reach the check of
  // the word.
  auto content = read_level_content(level_text({{"empty", "\"" + std::string(300, 'w') + "\\n\""}}));
  ASSERT_FALSE(content);
  const std::string& text = content.error().text;
  // The 300 letters alone would exceed this limit, so the echoed word must have been shortened.
  EXPECT_LT(text.size(), 200u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(LevelContentReader, ReadsEachRecordAlsoAsAListOfItsValues) {
  // Nested records are lists too: `[2,1]` is columns then rows, and `[0,["cc"]]` is top then rows.
  // The warrior stops after its facing, which works because the color is the last value and
  // optional.
  const std::string positional =
      R"([2,"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","Yard",[2,1],"void",16.5,20,45,"marble",)"
      R"([[0,["cc"]]],[["gate",1,0,0,"west","blue"],["warrior",1,0,0,"north"]],true,"data:x"])";
  auto content = read_level_content(positional);
  ASSERT_TRUE(content) << content.error().text;
  const std::string object_form =
      R"({"format":2,"id":"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","name":"Yard","size":{"columns":2,"rows":1},)"
      R"("empty":"void","sun":16.5,"fog":20,"camera":45,"fill":"marble","blocks":[{"top":0,"rows":["cc"]}],)"
      R"("objects":[{"kind":"gate","x":1,"y":0,"z":0,"facing":"west","color":"blue"},)"
      R"({"kind":"warrior","x":1,"y":0,"z":0,"facing":"north"}],"screenshotAuto":true,"screenshot":"data:x"})";
  // One comparison of the written text covers all fields at once, and also that the warrior
  // without a color is written without that key.
  EXPECT_EQ(serialize_level_content(*content), object_form);

  // Trailing optional members may be left off; members before a required
  // one can't, and null still isn't a value.
  const std::string head = R"([2,"0191e5a2-7c3b-7d40-8e21-5f6a7b8c9d0e","Yard",[2,1],"void",)";
  // Ends after `objects`, with 11 of the 13 values.
  EXPECT_TRUE(read_level_content(head + R"(16.5,20,45,"marble",[],[]])"));
  // Values are matched by place alone, so the first `[]` lands on the sun, the sixth value. That
  // makes it a type error, not a length error.
  auto short_list = read_level_content(head + "[],[]]");
  ASSERT_FALSE(short_list);
  EXPECT_TRUE(short_list.error().text.starts_with("invalid type: sequence, expected f64")) << short_list.error().text;
  auto with_null = read_level_content(head + R"(null,20,45,"marble",[],[]])");
  ASSERT_FALSE(with_null);
  EXPECT_TRUE(with_null.error().text.starts_with("invalid type: null, expected f64"));
  // The head holds 5 values and 9 more follow. The message gives the full count of 14, not the
  // place where the surplus begins.
  auto too_long = read_level_content(head + R"(16.5,20,45,"marble",[],[],true,"s",1])");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(without_position(too_long.error().text), "invalid length 14, expected struct LevelContent with 13 elements");
  // The object stops before its required facing. The 4 counts the values present, while the 6
  // includes the optional color.
  auto short_object = read_level_content(head + R"(16.5,20,45,"marble",[],[["warrior",1,0,0]]])");
  ASSERT_FALSE(short_object);
  EXPECT_EQ(without_position(short_object.error().text), "invalid length 4, expected struct LevelObject with 6 elements");
}

TEST(LevelContentVisitor, AppliesTheSameRulesToAParsedValueWithoutPositions) {
  // A parsed value no longer has a text to point into, so the messages below are compared whole,
  // without removing a position.
  auto value = Json::parse(level_text({{"fog", "20.0"}, {"sun", "18"}}));
  auto content = visit_level_content(value);
  ASSERT_TRUE(content) << content.error().text;
  EXPECT_EQ(content->fog, 20u);
  EXPECT_EQ(content->sun, 18.0);
  // The two sides spell the numbers differently, fog `20.0` against `20` and sun `18` against
  // `18.0`; the written level must not depend on the spelling.
  EXPECT_EQ(serialize_level_content(*content), serialize_level_content(*read_level_content(level_text({{"fog", "20"}, {"sun", "18.0"}}))));

  struct Case {
    std::string text;
    std::string message;
  };
  // `2.0` is still refused for `format` here, so parsing first must not lose the difference
  // between an integer and a floating point number.
  const Case cases[] = {
      {level_text({{"x", "1"}}), "unknown field `x`, expected one of `format`, `id`, `name`, `size`, `empty`, `sun`, "
                                 "`fog`, `camera`, `fill`, `blocks`, `objects`, `screenshotAuto`, `screenshot`"},
      {level_text({{"format", "2.0"}}), "invalid type: floating point `2.0`, expected u32"},
      {level_text({{"camera", "-5"}}), "the camera's angle must be a whole number"},
      {level_text({{"screenshot", "null"}}), "invalid type: null, expected a string"},
      {level_text({{"screenshotAuto", "false"}}), "screenshotAuto is only ever true"},
      {level_text({{"objects", ""}}), "missing field `objects`"},
      {R"("level")", R"(invalid type: string "level", expected struct LevelContent)"},
  };
  for (const auto& c : cases) {
    auto visited = visit_level_content(Json::parse(c.text));
    ASSERT_FALSE(visited) << c.text;
    EXPECT_EQ(visited.error().text, c.message) << c.text;
  }
}

TEST(LevelContentVisitor, TakesNumbersBuiltInCodeAsIntegers) {
  Json value = Json::parse(level_text());
  // Assigning an int stores a signed number, where parsed text may give an unsigned one; the
  // visitor has to accept both as long as the number isn't negative.
  value["format"] = 2;  // a signed integer inside the value
  value["size"]["columns"] = 2;
  // A double passes because fog only needs a whole value; the same 35.0 in `format` would be
  // refused.
  value["fog"] = 35.0;
  auto content = visit_level_content(value);
  ASSERT_TRUE(content) << content.error().text;
  EXPECT_EQ(content->fog, 35u);
  // Reuses the value that was just accepted, so the negative row count is the only thing that can
  // fail.
  value["size"]["rows"] = -1;
  auto negative = visit_level_content(value);
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().text, "invalid value: integer `-1`, expected u32");
  EXPECT_TRUE(level_content_from_json(Json::parse(level_text())));
}

TEST(FormatProbe, ReadsTheFormatAndSkipsEverythingElse) {
  // `format` stands between other keys, and `other` appears twice without an error: the rule
  // against duplicates covers only the key the probe reads.
  auto format = read_format_probe(R"({"blocks":{"deep":[[[{"x":null}]]]},"format":1,"other":[1,"two"],"other":3})");
  ASSERT_TRUE(format) << format.error().text;
  EXPECT_EQ(*format, 1u);
  // In list form the format is the first value, and whatever follows is skipped. The probe returns
  // 7 as it stands, so judging whether a format is supported is left to the caller.
  EXPECT_EQ(*read_format_probe(R"([7,{"anything":[]}])"), 7u);

  struct Case {
    std::string text;
    // Only the beginning of the error, since a position or the parser's own wording may follow.
    std::string message;
  };
  // The fourth text has a good `format` before the broken list and must still fail, so the probe
  // can't return as soon as it has its number. The last row spells out the position as well:
  // column 2 is the closing bracket.
  const Case cases[] = {
      {R"({"name":"x"})", "missing field `format`"},
      {R"({"format":2.0})", "invalid type: floating point `2.0`, expected u32"},
      {R"({"format":1,"format":2})", "duplicate field `format`"},
      {R"({"format":2,"x":[1,}})", "parse error"},
      {"[]", "invalid length 0, expected struct Format with 1 element at line 1 column 2"},
  };
  for (const auto& c : cases) {
    auto probe = read_format_probe(c.text);
    ASSERT_FALSE(probe) << c.text;
    EXPECT_TRUE(probe.error().text.starts_with(c.message)) << c.text << " -> " << probe.error().text;
  }
}

TEST(FormatProbe, SkipsDeepNestingWithoutRecursion) {
  // The brackets balance, so the text is well-formed and must be accepted. A skipper that called
  // itself once per bracket would go 200000 calls deep and could run out of stack.
  const std::string deep = R"({"format":2,"x":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
  auto format = read_format_probe(deep);
  ASSERT_TRUE(format) << format.error().text;
  EXPECT_EQ(*format, 2u);
}

TEST(LevelContentV1Reader, ReadsTheFormatOneShapeAndRefusesFormatTwoKeys) {
  // The level is two columns by one row, so each layer holds a single string of two characters.
  // Objects have no `z` here, and `20.0` shows that the whole-number rule for fog holds in this
  // format too.
  const std::string text =
      R"({"format":1,"id":"i","name":"n","size":{"columns":2,"rows":1},"empty":"water","style":"walled-garden",)"
      R"("fog":20.0,"base":[".#"],"floors":["cm"],"walls":[" t"],"objects":[{"kind":"warrior","x":0,"y":0,)"
      R"("facing":"east","color":"red"}]})";
  auto v1 = read_level_content_v1(text);
  ASSERT_TRUE(v1) << v1.error().text;
  EXPECT_EQ(v1->style, LevelStyle::WalledGarden);
  EXPECT_EQ(v1->fog, 20u);
  EXPECT_EQ(v1->base, std::vector<std::string>{".#"});
  EXPECT_EQ(v1->floors, std::vector<std::string>{"cm"});
  // The leading space is part of the row; trimming it would move `t` to the first column.
  EXPECT_EQ(v1->walls, std::vector<std::string>{" t"});
  ASSERT_EQ(v1->objects.size(), 1u);
  EXPECT_EQ(v1->objects[0].color, ObjectColor::Red);

  // `z` is required in a format-2 object and unknown in this one, so the two readers need separate
  // key lists.
  auto with_z = read_level_content_v1(
      R"({"format":1,"id":"i","name":"n","size":{"columns":1,"rows":1},"empty":"void","base":["."],)"
      R"("objects":[{"kind":"warrior","x":0,"y":0,"z":0,"facing":"east"}]})");
  ASSERT_FALSE(with_z);
  EXPECT_TRUE(with_z.error().text.starts_with("unknown field `z`")) << with_z.error().text;
  // The same separation at the top level: even an empty `blocks` list is refused, because the key
  // itself is unknown.
  auto with_blocks = read_level_content_v1(
      R"({"format":1,"id":"i","name":"n","size":{"columns":1,"rows":1},"empty":"void","base":["."],"blocks":[],)"
      R"("objects":[]})");
  ASSERT_FALSE(with_blocks);
  EXPECT_TRUE(with_blocks.error().text.starts_with("unknown field `blocks`")) << with_blocks.error().text;
  auto camera = read_level_content_v1(
      R"({"format":1,"id":"i","name":"n","size":{"columns":1,"rows":1},"empty":"void","camera":2.5,"base":["."],)"
      R"("objects":[]})");
  ASSERT_FALSE(camera);
  // Compared whole, which shows that this reader's fixed messages carry no position either.
  EXPECT_EQ(camera.error().text, "the camera's angle must be a whole number");
  // Only the refusal is checked here, not its wording: a null `floors` must not pass as an absent
  // one.
  auto floors_null = read_level_content_v1(
      R"({"format":1,"id":"i","name":"n","size":{"columns":1,"rows":1},"empty":"void","base":["."],)"
      R"("floors":null,"objects":[]})");
  ASSERT_FALSE(floors_null);
}

}  // namespace
}  // namespace tessaloom::levels
