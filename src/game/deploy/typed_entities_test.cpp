/*
 * Checks the conversion of single values and the merging of whole entities by comparing texts:
 * values print with their kind, so Int(2) and Float(2.0) can't pass for each other, and failures
 * are compared word for word. The merge tests share a sample schema and a template header that
 * lists Guy and Door with versions, and they vary the entities, the schema or the header from
 * there.
 */
#include "game/deploy/typed_entities.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_files.h"

namespace tessaloom::game::deploy {
namespace {

using tessaloom::testing::entity_member;
using tessaloom::testing::sample_entity_schema;

// Puts both outcomes into one string, so that a table can expect a value or a failure, and an
// unexpected failure shows its message instead of reading a value that isn't there.
std::string result_text(const Result<PropertyValue>& r) {
  return r ? property_value_text(*r) : "error: " + r.error().text;
}

// Each field as "index default value", in the entity's field order.
std::vector<std::string> field_lines(const DecodedEntity& entity) {
  std::vector<std::string> lines;
  for (const EntityField& f : entity.fields) {
    // std::get throws if a field isn't a DecodedField, so a merge that stored another form fails
    // the test here.
    const auto& field = std::get<DecodedField>(f);
    lines.push_back(fmt::format("{:#06x} {} {}", field.index, property_value_text(field.default_value),
                                property_value_text(field.value)));
  }
  return lines;
}

// The maps sort their keys, so the order in which a test lists the properties doesn't matter; the
// merge meets them by name.
GameEntity entity(const char* type, std::uint32_t id, std::map<std::string, PropertyValue> values,
                  std::map<std::string, PropertyValue> defaults = {}) {
  GameEntity e;
  e.type_name = type;
  e.properties = std::move(values);
  e.defaults = std::move(defaults);
  e.id = id;
  return e;
}

// The two header values differ from zero so that a merge which forgets to copy them is noticed.
// Guy's version 4 decides which of its fields exist.
DecodedEntities header() {
  DecodedEntities h;
  h.header_u16 = 7;
  h.header_u64 = 0x0102030405060708;
  h.types = {{"Guy", 4}, {"Door", 1}};
  return h;
}

TEST(ConvertValue, AcceptsEachValueKindForItsFieldKinds) {
  struct Case {
    PropertyValue value;
    ValueKind kind;
    std::string expected;
  };
  // Storage decides, not the choice of Num or Enum: an Enum stored as F32 turns Int 2 into Float
  // 2.0 as a Num would. In a list the rule applies per element, so Int 1 and Float 0.5 under F32
  // come out as Float 1.0 and Float 0.5.
  const std::vector<Case> cases = {
      {int_value(3), num_kind(NumberKind::F32), "Float(3.0)"},
      {int_value(-2), num_kind(NumberKind::F64), "Float(-2.0)"},
      {int_value(3), num_kind(NumberKind::I64), "Int(3)"},
      {int_value(300), num_kind(NumberKind::U8), "Int(300)"},  // the encoder checks ranges
      {int_value(2), enum_kind(NumberKind::U8, "Color"), "Int(2)"},
      {int_value(2), enum_kind(NumberKind::F32, "Odd"), "Float(2.0)"},
      {float_value(1.5), num_kind(NumberKind::F32), "Float(1.5)"},
      {float_value(1.5), enum_kind(NumberKind::F64, "Odd"), "Float(1.5)"},
      {bool_value(true), bool_kind(), "Bool(true)"},
      {str_value("a"), str_kind(), "Str(\"a\")"},
      {floats_value({1, 2, 3}), floats_kind(3), "Floats([1.0, 2.0, 3.0])"},
      {raw_value({1, 2}), raw_kind(2), "Raw([1, 2])"},
      {list_value({int_value(1), float_value(0.5)}), array_kind(num_kind(NumberKind::F32)),
       "List([Float(1.0), Float(0.5)])"},
      {list_value({}), array_kind(str_kind()), "List([])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_text(convert_value(c.value, c.kind)), c.expected) << value_kind_text(c.kind);
  }
}

TEST(ConvertValue, RefusesEveryOtherPairing) {
  struct Case {
    PropertyValue value;
    ValueKind kind;
    std::string expected;
  };
  // Whole numbers are no exception: Float 1.0 is refused for a U8 Enum. Counts must match exactly,
  // and Floats with one element do not pass for an Array of F32.
  const std::vector<Case> cases = {
      {float_value(1.5), num_kind(NumberKind::I32), "expected Num(I32), got Float(1.5)"},
      {float_value(1.0), enum_kind(NumberKind::U8, "Color"), "expected Enum(U8, \"Color\"), got Float(1.0)"},
      {int_value(1), bool_kind(), "expected Bool, got Int(1)"},
      {int_value(1), str_kind(), "expected Str, got Int(1)"},
      {bool_value(false), num_kind(NumberKind::U8), "expected Num(U8), got Bool(false)"},
      {str_value("x"), raw_kind(1), "expected Raw(1), got Str(\"x\")"},
      {floats_value({1, 2, 3}), floats_kind(4), "expected Floats(4), got Floats([1.0, 2.0, 3.0])"},
      {floats_value({1}), array_kind(num_kind(NumberKind::F32)), "expected Array(Num(F32)), got Floats([1.0])"},
      {raw_value({1}), raw_kind(2), "expected Raw(2), got Raw([1])"},
      {list_value({}), str_kind(), "expected Str, got List([])"},
      // The first element that fails decides, with its own message.
      {list_value({str_value("a"), int_value(1), bool_value(true)}), array_kind(str_kind()),
       "expected Str, got Int(1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(result_text(convert_value(c.value, c.kind)), "error: " + c.expected) << value_kind_text(c.kind);
  }
}

TEST(ConvertValue, TheZeroOfEachFieldKind) {
  // An Enum's zero follows its storage, Int for U8 and Float for F32, and the counted kinds fill
  // their whole count, so each default could itself pass convert_value for the same kind.
  const std::vector<std::pair<ValueKind, std::string>> cases = {
      {num_kind(NumberKind::F32), "Float(0.0)"},
      {num_kind(NumberKind::F64), "Float(0.0)"},
      {num_kind(NumberKind::U32), "Int(0)"},
      {enum_kind(NumberKind::U8, "Color"), "Int(0)"},
      {enum_kind(NumberKind::F32, "Odd"), "Float(0.0)"},
      {bool_kind(), "Bool(false)"},
      {str_kind(), "Str(\"\")"},
      {floats_kind(3), "Floats([0.0, 0.0, 0.0])"},
      {raw_kind(2), "Raw([0, 0])"},
      {array_kind(str_kind()), "List([])"},
  };
  for (const auto& [kind, expected] : cases) {
    EXPECT_EQ(property_value_text(zero_of_kind(kind)), expected) << value_kind_text(kind);
  }
}

TEST(MergeLevelEntities, TypesFieldsInIndexOrderUnderTheTemplateHeader) {
  const EntitySchema schema = sample_entity_schema();
  // Door covers both default paths: position.x and entity_flags record one, the other three fall
  // back to zeros. Guy records none at all.
  const std::vector<GameEntity> entities = {
      // Name order (color, entity_flags, mesh_name, open, position.x) is not index order.
      entity("Door", 7,
             {{"open", bool_value(true)},
              {"position.x", int_value(3)},
              {"entity_flags", int_value(3)},
              {"color", int_value(2)},
              {"mesh_name", str_value("m")}},
             {{"position.x", int_value(1)}, {"entity_flags", int_value(5)}}),
      entity("Guy", 8, {{"speed", float_value(2.5)}, {"since_4", int_value(-1)}}),
  };
  auto merged = merge_level_entities(schema, entities, header());
  ASSERT_TRUE(merged) << merged.error().text;
  EXPECT_EQ(merged->header_u16, 7);
  EXPECT_EQ(merged->header_u64, 0x0102030405060708u);
  EXPECT_EQ(merged->types, header().types);
  ASSERT_EQ(merged->entities.size(), 2u);

  EXPECT_EQ(merged->entities[0].type_name, "Door");
  EXPECT_EQ(merged->entities[0].id, 7u);
  // Follow position.x: it comes last by name but has index 0x0001, and both its Int 1 default and
  // its Int 3 value become floats. The field open has 0x1000 and goes before color at 0x1001,
  // against name order.
  EXPECT_EQ(field_lines(merged->entities[0]), (std::vector<std::string>{
                                                  "0x0000 Int(5) Int(3)",
                                                  "0x0001 Float(1.0) Float(3.0)",
                                                  "0x0004 Str(\"\") Str(\"m\")",
                                                  "0x1000 Bool(false) Bool(true)",
                                                  "0x1001 Int(0) Int(2)",
                                              }));
  EXPECT_EQ(field_lines(merged->entities[1]), (std::vector<std::string>{
                                                  "0x1000 Float(0.0) Float(2.5)",
                                                  "0x1001 Int(0) Int(-1)",
                                              }));
}

TEST(MergeLevelEntities, NoEntitiesGiveTheHeaderAlone) {
  // An empty span must not be an error: the header values and type table still come through.
  auto merged = merge_level_entities(sample_entity_schema(), {}, header());
  ASSERT_TRUE(merged) << merged.error().text;
  EXPECT_EQ(merged->types, header().types);
  EXPECT_TRUE(merged->entities.empty());
}

TEST(MergeLevelEntities, ATypeTheTableLacksUsesItsSchemaVersion) {
  const EntitySchema schema = sample_entity_schema();
  const std::vector<GameEntity> guy = {entity("Guy", 1, {{"since_12", raw_value({1, 2})}})};
  // The template lists Guy at version 4, before since_12 existed.
  auto listed = merge_level_entities(schema, guy, header());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().text, "Guy 1: unknown field since_12");

  // With Guy gone from the list, the template no longer sets its version, so the schema's own
  // applies and since_12 is found at 0x1002.
  DecodedEntities unlisted = header();
  unlisted.types = {{"Door", 1}};
  auto merged = merge_level_entities(schema, guy, unlisted);
  ASSERT_TRUE(merged) << merged.error().text;
  EXPECT_EQ(field_lines(merged->entities[0]), std::vector<std::string>{"0x1002 Raw([0, 0]) Raw([1, 2])"});
  EXPECT_EQ(merged->types, unlisted.types);  // copied as it was; the encoder refuses Guy
}

TEST(MergeLevelEntities, TheFirstFaultDecides) {
  EntitySchema schema = sample_entity_schema();
  // Adds a field of four floats, so that the table below can offer three for it.
  schema.types["Door"].members.push_back(entity_member("box", floats_kind(4)));
  // A faultless Door in front of a faulty entity shows that earlier entities don't hide or change
  // the message. Its id 1 also serves as the first use of the repeated id.
  const GameEntity fine = entity("Door", 1, {{"open", bool_value(true)}});
  struct Case {
    const char* what;
    std::vector<GameEntity> entities;
    std::string expected;
  };
  // Cases with two faults pin the order of checks: for each property, in name order, the field's
  // name, then its default, then its value, and after all properties the names of stray defaults.
  // So color fails before open, and the value zzz before the default aaa.
  const std::vector<Case> cases = {
      {"a second entity with one id", {fine, entity("Guy", 1, {})}, "Guy 1: another entity has this id"},
      {"an unknown type", {fine, entity("Lamp", 2, {})}, "unknown entity type Lamp"},
      {"an unknown field", {entity("Door", 2, {{"speed", float_value(1)}})}, "Door 2: unknown field speed"},
      {"a Float into an integer field",
       {entity("Door", 2, {{"entity_flags", float_value(1.5)}})},
       "Door 2 entity_flags: expected Num(U32), got Float(1.5)"},
      {"three Floats for four",
       {entity("Door", 2, {{"box", floats_value({1, 2, 3})}})},
       "Door 2 box: expected Floats(4), got Floats([1.0, 2.0, 3.0])"},
      {"a default of the wrong kind",
       {entity("Door", 2, {{"open", bool_value(true)}}, {{"open", int_value(1)}})},
       "Door 2 default open: expected Bool, got Int(1)"},
      {"the default is checked before its value",
       {entity("Door", 2, {{"open", int_value(1)}}, {{"open", int_value(1)}})},
       "Door 2 default open: expected Bool, got Int(1)"},
      {"values in name order",
       {entity("Door", 2, {{"open", int_value(1)}, {"color", str_value("red")}})},
       "Door 2 color: expected Enum(U8, \"Color\"), got Str(\"red\")"},
      {"a default for an unknown field, without a value",
       {entity("Door", 2, {{"open", bool_value(true)}}, {{"nope", int_value(0)}})},
       "Door 2: unknown field nope"},
      {"values before stray defaults",
       {entity("Door", 2, {{"zzz", bool_value(true)}}, {{"aaa", int_value(0)}})},
       "Door 2: unknown field zzz"},
  };
  for (const Case& c : cases) {
    auto merged = merge_level_entities(schema, c.entities, header());
    ASSERT_FALSE(merged) << c.what;
    EXPECT_EQ(merged.error().text, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tessaloom::game::deploy
