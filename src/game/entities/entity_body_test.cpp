/*
 * Runs decode_entity_body and encode_entity_body over bodies that are mostly built piece by piece
 * with BodyWriter and read against the sample schema. Decoded entities are compared as short text
 * and encoded ones as hex, so a failed check shows readable content. The first test sends each
 * body through both directions. The others look at one side: what a failed field does to the value
 * budget, how the file's type version picks the member, what the encoder refuses, and how it joins
 * fields built by hand.
 */
#include "game/entities/entity_body.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/game_files.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::BodyWriter;
using tessaloom::testing::ByteVector;
using tessaloom::testing::sample_entity_schema;

// Each byte takes two digits, so leading zeros stay visible: 0x00 and 0x0A give 000a.
std::string hex(const ByteVector& bytes) {
  std::string out;
  for (auto b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

// A compact picture of decoded fields: "0x1000 Bool(false) Bool(true) | rest 0102".
std::string describe(const DecodedEntity& entity) {
  // The closing bar tells two layouts apart: a field and one 0xFD ends in a bar, while a field and
  // two of them ends in "rest fd" with no bar after it.
  std::string out;
  for (const auto& field : entity.fields) {
    if (!out.empty()) out += " | ";
    if (const auto* d = std::get_if<DecodedField>(&field)) {
      out += fmt::format("{:#x} {} {}", d->index, property_value_text(d->default_value), property_value_text(d->value));
    } else {
      out += "rest " + hex(std::get<UndecodedField>(field).bytes);
    }
  }
  if (entity.trailing_separator) out += " |";
  return out;
}

struct BodyCase {
  const char* what;
  const char* type;
  ByteVector body;
  std::string fields;
};

TEST(EntityBody, DecodesFieldsAndKeepsWhatDoesNotDecodeThenEncodesTheSameBytes) {
  const EntitySchema schema = sample_entity_schema();
  // At version 12 since_12 is Guy's third own member, which is why 0x1002 reads as Raw(2) below
  // and path comes after it at 0x1003.
  const TypeVersions versions = {{"Guy", 12}, {"Door", 1}};
  // Door's first own member is a Bool, so these are the bytes 00 10 for the index, then 00 for the
  // default and 01 for the value.
  const auto open_field = [] { return BodyWriter().index(0x1000).u8(0).u8(1); };
  // The failing cases pin down where the undecoded rest begins. A separator before a failing field
  // belongs to the decoded field in front of it and isn't in the rest. A field that decodes but is
  // followed by some byte other than 0xFD goes into the rest whole, from its index on. Decoding
  // doesn't resume after a failure: behind the Bool byte of 2, the well-formed field 0x0 stays in
  // the rest too.
  const std::vector<BodyCase> cases = {
      {"an empty body", "Door", {}, ""},
      {"one byte", "Door", {0x10}, "rest 10"},
      {"one field", "Door", open_field().bytes(), "0x1000 Bool(false) Bool(true)"},
      {"a trailing separator", "Door", open_field().separator().bytes(), "0x1000 Bool(false) Bool(true) |"},
      {"a separator and one more byte", "Door", open_field().separator().u8(0x42).bytes(),
       "0x1000 Bool(false) Bool(true) | rest 42"},
      {"a second field that names no member", "Door", open_field().separator().index(0x1003).u8(0).u8(0).bytes(),
       "0x1000 Bool(false) Bool(true) | rest 03100000"},
      {"a Bool byte of 2", "Door",
       BodyWriter().index(0x1001).u8(1).u8(2).separator().index(0x1000).u8(2).u8(0).separator().index(0).u32(0).u32(1).bytes(),
       "0x1001 Int(1) Int(2) | rest 00100200fd0000" "00000000" "01000000"},
      {"a field followed by something other than a separator", "Door", open_field().u8(0x00).bytes(),
       "rest 00100001" "00"},
      {"a default that runs past the end", "Door", BodyWriter().index(0).u16(1).bytes(), "rest 00000100"},
      {"a value that runs past the end", "Door", BodyWriter().index(0).u32(1).u16(1).bytes(), "rest 0000010000000100"},
      {"two separators in a row", "Door", open_field().separator().separator().bytes(),
       "0x1000 Bool(false) Bool(true) | rest fd"},
      {"every kind", "Guy",
       BodyWriter()
           .index(0x0000).u32(0).u32(0xFFFFFFFF).separator()
           .index(0x0001).f32(0.0f).f32_bits(0x7F800001).separator()
           .index(0x0004).str("").str("guy.mesh").separator()
           .index(0x1000).f64(1.0).f64(-2.5).separator()
           .index(0x1001).u16(0).u16(0x8000).separator()
           .index(0x1002).u8(1).u8(2).u8(3).u8(4).separator()
           .index(0x1003).u64(0).u64(1).f32(1).f32(2).f32(3).separator()
           .index(0x1004).u64(1).str("a").u64(0).separator()
           .index(0x1005).u64(1ull << 63).u64((1ull << 63) - 1).separator()
           .index(0x1006).u8(0x80).u8(0x7F)
           .bytes(),
       "0x0 Int(0) Int(4294967295) | 0x1 Float(0.0) Float(nan) | 0x4 Str(\"\") Str(\"guy.mesh\") | "
       "0x1000 Float(1.0) Float(-2.5) | 0x1001 Int(0) Int(-32768) | 0x1002 Raw([1, 2]) Raw([3, 4]) | "
       "0x1003 List([]) List([Floats([1.0, 2.0, 3.0])]) | 0x1004 List([Str(\"a\")]) List([]) | "
       "0x1005 Int(-9223372036854775808) Int(9223372036854775807) | 0x1006 Int(-128) Int(127)"},
      {"a type the schema lacks, with a base field", "Ghost",
       BodyWriter().index(0x0004).str("a").str("b").separator().index(0x1000).u8(0).bytes(),
       "0x4 Str(\"a\") Str(\"b\") | rest 001000"},
  };
  for (const auto& c : cases) {
    const DecodedEntity entity = decode_entity_body(schema, c.type, 77, c.body, versions);
    EXPECT_EQ(entity.type_name, c.type);
    EXPECT_EQ(entity.id, 77u);
    EXPECT_EQ(describe(entity), c.fields) << c.what;
    // Encoding again catches what the text can't show: the float bits 0x7F800001 print as nan, yet
    // exactly those bits must come back.
    auto encoded = encode_entity_body(schema, entity, versions);
    // This has to stop the test on failure, because the next check dereferences the result.
    ASSERT_TRUE(encoded) << c.what << ": " << encoded.error().text;
    EXPECT_EQ(hex(*encoded), hex(c.body)) << c.what;
  }
}

// Lists take from the budget while a field is being decoded, before it is known whether the whole
// field holds. If it fails, what its default and value took must come back, or a caller that goes
// on with the same budget would have less room than it should.
TEST(EntityBody, AFieldKeptUndecodedGivesBackWhatItsListsTook) {
  const EntitySchema schema = sample_entity_schema();
  const TypeVersions versions = {{"Guy", 12}};
  // Guy's tags, Array(Str): a default of two tags that decodes, then a
  // value that doesn't, or no separator after it.
  const auto two_tags = [] {
    BodyWriter body;
    body.index(0x1004).u64(2).str("a").str("b");
    return body;
  };
  const struct {
    const char* what;
    ByteVector body;
    // With 4, the default's two tags leave 2, so the value's list of 3 doesn't fit. With 100 the
    // lists have ample room, and the other cases fail by their bytes alone.
    std::uint64_t elements;  // the budget's list elements
  } cases[] = {
      {"a value that runs past the body", two_tags().u64(1).bytes(), 100},
      {"a value whose element isn't text", two_tags().u64(1).u64(1).u8(0xFF).bytes(), 100},
      {"a value not followed by a separator", two_tags().u64(0).u8(0x42).bytes(), 100},
      {"a value whose list the budget can't hold", two_tags().u64(3).str("c").str("d").str("e").bytes(), 4},
  };
  for (const auto& c : cases) {
    // The same bytes behind an index that names no member: undecoded from
    // the start, without a list.
    ByteVector unknown = c.body;
    // In little-endian order this is index 0x1FFF: bit 12 picks Guy's own members, and position
    // 4095 lies past their end. The length doesn't change, so both runs keep equally many
    // undecoded bytes.
    unknown[0] = 0xFF;
    unknown[1] = 0x1F;
    // Keeping undecoded bytes may itself take from bytes_left, so the starting value is no fair
    // measure; this run shows what should remain.
    ValueBudget reference = value_budget(c.body.size());
    reference.left = c.elements;
    decode_entity_body(schema, "Guy", 1, unknown, versions, reference);

    ValueBudget budget = value_budget(c.body.size());
    budget.left = c.elements;
    const DecodedEntity entity = decode_entity_body(schema, "Guy", 1, c.body, versions, budget);
    EXPECT_EQ(describe(entity), "rest " + hex(c.body)) << c.what;
    // List elements must be back at exactly the starting number, since an undecoded field holds no
    // list.
    EXPECT_EQ(budget.left, c.elements) << c.what;
    EXPECT_EQ(budget.bytes_left, reference.bytes_left) << c.what;
  }
}

TEST(EntityBody, DecodesByTheFileVersionOfTheType) {
  const EntitySchema schema = sample_entity_schema();
  // At version 4, Guy's third own member is path; at 12 it is since_12.
  const ByteVector body = BodyWriter().index(0x1002).u64(0).u64(0).bytes();
  // The sixteen zero bytes after the index are two 8-byte list counts of 0, so default and value
  // use up the body exactly.
  EXPECT_EQ(describe(decode_entity_body(schema, "Guy", 1, body, {{"Guy", 4}})), "0x1002 List([]) List([])");
  // Read as two Raw(2) values, the field ends where no separator follows.
  EXPECT_EQ(describe(decode_entity_body(schema, "Guy", 1, body, {{"Guy", 12}})), "rest " + hex(body));
}

TEST(EntityBody, RefusesToEncodeAFieldThatNamesNoMemberOrAValueOfTheWrongKind) {
  const EntitySchema schema = sample_entity_schema();
  EntitySchema no_base = schema;
  // Without the base type, even index 0 names no member, although it does in the full schema.
  no_base.types.erase("");
  const auto entity = [](std::uint16_t index, PropertyValue d, PropertyValue v) {
    DecodedEntity e;
    e.type_name = "Door";
    e.fields.emplace_back(DecodedField{index, std::move(d), std::move(v)});
    return e;
  };
  // The schema is held by reference, so both schemas must outlive the cases.
  struct Case {
    const EntitySchema& schema;
    DecodedEntity entity;
    std::string message;
  };
  // Door has three own members, so 0x1003 is the first index past them, as 0x5 is past the five
  // base members. The fourth case has a wrong default and a fitting value, the last two the
  // reverse, so both halves of a field are checked. Color is stored as a U8, which ends at 255.
  const std::vector<Case> cases = {
      {schema, entity(0x1003, bool_value(false), bool_value(true)), "Door: unknown field 0x1003"},
      {schema, entity(0x0005, int_value(0), int_value(0)), "Door: unknown field 0x5"},
      {no_base, entity(0x0000, int_value(0), int_value(0)), "Door: unknown field 0x0"},
      {schema, entity(0x1000, int_value(0), bool_value(true)), "expected Bool, got Int(0)"},
      {schema, entity(0x1001, int_value(1), int_value(256)), "256 doesn't fit U8"},
      {schema, entity(0x0001, float_value(0), str_value("x")), "expected a number, got Str(\"x\")"},
  };
  for (const auto& c : cases) {
    auto encoded = encode_entity_body(c.schema, c.entity, {});
    ASSERT_FALSE(encoded) << c.message;
    EXPECT_EQ(encoded.error().text, c.message);
  }
}

TEST(EntityBody, EncodesBuiltEntitiesWithSeparatorsBetweenFields) {
  const EntitySchema schema = sample_entity_schema();
  DecodedEntity door;
  door.type_name = "Door";
  // The member is an F32, and the Int 2 given for it is accepted and written as 2.0.
  door.fields.emplace_back(DecodedField{0x0003, float_value(0), int_value(2)});
  door.fields.emplace_back(DecodedField{0x1002, str_value(""), str_value("door.mesh")});
  door.fields.emplace_back(UndecodedField{{0xAB}});
  // The encoder follows this flag even behind undecoded bytes, where decoding wouldn't set it.
  door.trailing_separator = true;
  auto encoded = encode_entity_body(schema, door, {});
  ASSERT_TRUE(encoded) << encoded.error().text;
  const ByteVector expected = BodyWriter()
                                  .index(0x0003).f32(0.0f).f32(2.0f).separator()
                                  .index(0x1002).str("").str("door.mesh").separator()
                                  .u8(0xAB).separator()
                                  .bytes();
  EXPECT_EQ(hex(*encoded), hex(expected));
}

}  // namespace
}  // namespace tessaloom::game
