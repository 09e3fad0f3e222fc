/*
 * Builds small overworld files in memory from a hand-made schema, runs copy_level_entrance on them
 * and compares what comes back. The helpers schema, record and overworld make the input, and
 * new_entrances turns the appended entities into one line of text each, so a test sees ids, field
 * order, values and defaults together. The helpers must agree on type version 1, since record and
 * new_entrances look up field indices with it and overworld writes it into the file. Further tests
 * cover the columns, fields dropped as defaults, and each refusal.
 */
#include "game/deploy/level_entrances.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/entities/decoded_entities.h"
#include "game/entities/entity_fields.h"
#include "game/entities/game_entity.h"
#include "testing/game_files.h"

namespace tessaloom::game::deploy {
namespace {

using tessaloom::testing::entity_member;

// The base members give Level_Entry its place and entity_name too, as record finds them in that
// type's field table. Without style, copy_level_entrance has to skip that setting instead of
// failing.
EntitySchema schema(bool with_style = true) {
  EntitySchema s;
  EntityType base;
  for (const char* name :
       {"position.x", "position.y", "position.z", "visual_position.x", "visual_position.y", "visual_position.z"})
    base.members.push_back(entity_member(name, num_kind(NumberKind::F32)));
  base.members.push_back(entity_member("entity_name", str_kind()));
  s.types[""] = base;
  EntityType entry;
  // The expected lines follow this member order after the base members, so moving a member here
  // changes the texts the tests compare.
  entry.members = {entity_member("level_name", str_kind()), entity_member("unlocked_by_id", num_kind(NumberKind::U32)),
                   entity_member("group_id", num_kind(NumberKind::U32)),
                   entity_member("size", num_kind(NumberKind::F32)), entity_member("color", num_kind(NumberKind::I32))};
  if (with_style) entry.members.push_back(entity_member("style", num_kind(NumberKind::I32)));
  s.types["Level_Entry"] = entry;
  s.types["Rock"] = EntityType{};
  return s;
}

// Names the field instead of giving its index, so test data stays readable; record looks the index
// up.
struct Field {
  std::string name;
  PropertyValue default_value;
  PropertyValue value;
};

// Each name must be in the type's field table, and the type in the schema: the table is used
// without a check. The fields keep the order given, even if it isn't index order.
DecodedEntity record(const EntitySchema& s, const char* type, std::uint32_t id, std::vector<Field> fields) {
  const FieldTable table = *entity_field_table(s, type, true, 1);
  DecodedEntity e;
  e.type_name = type;
  e.id = id;
  for (Field& f : fields) e.fields.emplace_back(DecodedField{table.at(f.name).index, f.default_value, f.value});
  return e;
}

std::vector<std::uint8_t> overworld(const EntitySchema& s, std::vector<DecodedEntity> entities) {
  DecodedEntities document;
  document.header_u16 = 9;
  document.header_u64 = 42;
  // Both types are listed whether or not the entities use them, with the same version that record
  // and new_entrances assume.
  document.types = {{"Rock", 1}, {"Level_Entry", 1}};
  document.entities = std::move(entities);
  return *encode_entities(s, document);
}

// The first entrance, locked behind another, which a heroes1_1 entrance
// after it outranks.
std::vector<DecodedEntity> usual_entities(const EntitySchema& s) {
  // In the second entrance color stands before size, while the expected lines have size first, so
  // the copy has to be sorted by index to match.
  return {
      record(s, "Rock", 815267840, {}),
      record(s, "Level_Entry", 5,
             {{"level_name", str_value(""), str_value("heroes1_2")}, {"unlocked_by_id", int_value(0), int_value(6)}}),
      record(s, "Level_Entry", 6,
             {{"position.x", float_value(0), float_value(10)},
              {"visual_position.y", float_value(0), float_value(11)},
              {"level_name", str_value(""), str_value("heroes1_1")},
              {"group_id", int_value(0), int_value(3)},
              {"entity_name", str_value(""), str_value("first")},
              {"color", int_value(0), int_value(4)},
              {"size", float_value(1), float_value(2)}}),
  };
}

// Each new entrance as "id: name=value (default) ...", in field order.
std::vector<std::string> new_entrances(const EntitySchema& s, const std::vector<std::uint8_t>& bytes,
                                       std::size_t before) {
  auto document = read_entities(s, bytes);
  EXPECT_TRUE(document) << document.error().text;
  // The converted entities aren't compared; this step only checks that the new file also passes
  // the second reader.
  auto entities = read_entities_file(s, *document);
  EXPECT_TRUE(entities) << entities.error().text;
  const FieldNames names = invert(*entity_field_table(s, "Level_Entry", true, 1));
  std::vector<std::string> lines;
  // The argument before is the number of entities in the input. New ones are appended, so
  // everything from that position on is an added entrance.
  for (std::size_t i = before; i < document->entities.size(); ++i) {
    const DecodedEntity& e = document->entities[i];
    std::string line = fmt::format("{} {}:", e.type_name, e.id);
    for (const EntityField& f : e.fields) {
      // Throws on an undecoded tail, so a new entrance whose fields can't all be decoded fails the
      // test.
      const auto& field = std::get<DecodedField>(f);
      line += fmt::format(" {}={} ({})", names.at(field.index), property_value_text(field.value),
                          property_value_text(field.default_value));
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(EntranceColumn, LeavesTheMiddleFree) {
  const std::vector<double> expected = {79, 78, 77, 76, 75, 74, 81, 82, 83, 84, 85, 86};
  // The slot is cast for the message because a std::uint8_t would print as a character.
  for (std::uint8_t slot = 1; slot <= 12; ++slot) EXPECT_EQ(entrance_column(slot), expected[slot - 1]) << int(slot);
  EXPECT_FALSE(entrance_column(0));
  EXPECT_FALSE(entrance_column(13));
}

TEST(CopyLevelEntrance, CopiesTheFirstLevelsEntranceIntoEachSlot) {
  const EntitySchema s = schema();
  const auto before = overworld(s, usual_entities(s));
  // The outermost slot on the right and the innermost on the left try both formulas: 80 - 1 = 79
  // and 74 + 12 = 86. No entrance stores position.y, visual_position.x or style, so their defaults
  // in the expected lines come from zero_default.
  const std::vector<NewName> levels = {{"vqz_a", 1}, {"vqz_b", 12}};
  auto after = copy_level_entrance(before, s, levels);
  ASSERT_TRUE(after) << after.error().text;
  // Rock holds the first free id; the template's group, name and place stay behind.
  EXPECT_EQ(new_entrances(s, *after, 3),
            (std::vector<std::string>{
                "Level_Entry 815267841: position.x=Float(79.0) (Float(0.0)) position.y=Float(83.0) (Float(0.0))"
                " visual_position.x=Float(79.0) (Float(0.0)) visual_position.y=Float(83.0) (Float(0.0))"
                " level_name=Str(\"vqz_a\") (Str(\"\")) size=Float(0.75) (Float(1.0)) color=Int(4) (Int(0))"
                " style=Int(2) (Int(0))",
                "Level_Entry 815267842: position.x=Float(86.0) (Float(0.0)) position.y=Float(83.0) (Float(0.0))"
                " visual_position.x=Float(86.0) (Float(0.0)) visual_position.y=Float(83.0) (Float(0.0))"
                " level_name=Str(\"vqz_b\") (Str(\"\")) size=Float(0.75) (Float(1.0)) color=Int(4) (Int(0))"
                " style=Int(2) (Int(0))",
            }));
  // Only the count changed before the old records, which stay as they were.
  const auto file = *parse_entities(before);
  const std::size_t count_at = file.count_offset;
  // Guards the comparisons below, which read as many bytes from the result as the input has.
  ASSERT_GT(after->size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + count_at, after->begin()));
  // Skips the four bytes of the count and compares the rest of the input, old records included.
  EXPECT_TRUE(std::equal(before.begin() + count_at + 4, before.end(), after->begin() + count_at + 4));
  // Three old entities and two new ones make 5, which fits in the count's first byte.
  EXPECT_EQ((*after)[count_at], 5);
}

TEST(CopyLevelEntrance, DropsFieldsThatEqualTheirDefaults) {
  // No Rock: the first id is free. The later record's size default (0.75)
  // wins and equals the new value; level_name equal to its default stays;
  // an x default of 79 drops slot 1's position.x.
  const EntitySchema s = schema(false);
  // The first entrance is the template, as it opens heroes1_1, yet the second still supplies
  // defaults. Its 79 applies to position.x only: visual_position.x has no stored default, gets 0.0
  // and so is written with the same 79.
  const auto before = overworld(
      s,
      {record(s, "Level_Entry", 1,
              {{"level_name", str_value("vqz_a"), str_value("heroes1_1")}, {"size", float_value(1), float_value(2)}}),
       record(s, "Level_Entry", 2,
              {{"size", float_value(0.75), float_value(3)},
               {"position.x", float_value(79), float_value(1)},
               {"unlocked_by_id", int_value(0), int_value(1)}})});
  const std::vector<NewName> levels = {{"vqz_a", 1}};
  auto after = copy_level_entrance(before, s, levels);
  ASSERT_TRUE(after) << after.error().text;
  EXPECT_EQ(new_entrances(s, *after, 2),
            std::vector<std::string>{
                "Level_Entry 815267840: position.y=Float(83.0) (Float(0.0)) visual_position.x=Float(79.0) (Float(0.0))"
                " visual_position.y=Float(83.0) (Float(0.0)) level_name=Str(\"vqz_a\") (Str(\"vqz_a\"))"});
}

TEST(CopyLevelEntrance, Refusals) {
  const EntitySchema s = schema();
  // This entrance is locked and opens another level, so it can be neither the preferred template
  // nor the fallback.
  const auto locked = overworld(
      s, {record(s, "Level_Entry", 1,
                 {{"level_name", str_value(""), str_value("x")}, {"unlocked_by_id", int_value(0), int_value(2)}}),
          record(s, "Rock", 2, {})});
  const auto usual = overworld(s, usual_entities(s));
  EntitySchema no_row = schema();
  // The earlier settings still succeed, so the error names this field, the last one in the list of
  // settings.
  no_row.types[""].members.erase(no_row.types[""].members.begin() + 4);  // visual_position.y
  struct Case {
    const char* what;
    // Held by reference, so both schemas have to outlive the table of cases.
    const EntitySchema& schema;
    std::vector<std::uint8_t> bytes;
    std::vector<NewName> levels;
    std::string expected;
  };
  // The slot 13 case puts a valid level first, to show that one bad slot refuses the whole list.
  // In the case with a missing field, an entrance without any fields counts as unlocked, which
  // gets the call past the template search. The last case takes its text from parse_entities,
  // since that error is passed on unchanged.
  const std::vector<Case> cases = {
      {"every entrance locked, none to heroes1_1",
       s,
       locked,
       {{"vqz_a", 1}},
       "the overworld has no level entrance to copy"},
      {"a slot past 12", s, usual, {{"vqz_a", 1}, {"vqz_b", 13}}, "there's no slot 13"},
      {"no slot 0", s, usual, {{"vqz_a", 0}}, "there's no slot 0"},
      {"a field the type lacks",
       no_row,
       overworld(no_row, {record(no_row, "Level_Entry", 1, {})}),
       {{"vqz_a", 2}},
       "Level_Entry has no visual_position.y"},
      {"not an entities file",
       s,
       {1, 2, 3},
       {{"vqz_a", 1}},
       parse_entities(std::vector<std::uint8_t>{1, 2, 3}).error().text},
  };
  for (const Case& c : cases) {
    auto after = copy_level_entrance(c.bytes, c.schema, c.levels);
    // Stops here on an unexpected success, as the next line needs an error to read.
    ASSERT_FALSE(after) << c.what;
    EXPECT_EQ(after.error().text, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tessaloom::game::deploy
