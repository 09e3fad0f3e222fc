/*
 * Checks how field indexes and property names map to members of the sample schema and of small
 * schemas built in place. Single indexes go through entity_field and are compared as kind text,
 * while whole tables come from entity_field_table. Much turns on versions: the same index names
 * different members depending on whether the file lists the type, and at which version.
 */
#include "game/entities/entity_fields.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "testing/game_files.h"

namespace tessaloom::game {
namespace {

using tessaloom::testing::entity_member;
using tessaloom::testing::sample_entity_schema;

// Null becomes "none", so a case can expect a missing member in the same way as a kind.
std::string kind_text(const ValueKind* kind) { return kind ? value_kind_text(*kind) : "none"; }

TEST(EntityField, ResolvesIndexesByTheVersionsThatApply) {
  const EntitySchema schema = sample_entity_schema();
  const TypeVersions guy_at_4 = {{"Guy", 4}};
  const TypeVersions guy_at_max = {{"Guy", std::numeric_limits<std::uint64_t>::max()}};
  const TypeVersions none;
  struct Case {
    const char* type;
    std::uint16_t index;
    // Held by reference, so each case needs a named map that outlives the loop; a temporary would
    // dangle.
    const TypeVersions& versions;
    std::string kind;
  };
  const std::vector<Case> cases = {
      // Base members at the base's schema version 3: future_base (from 5) is skipped.
      {"Door", 0x0000, none, "Num(U32)"},
      {"Door", 0x0001, none, "Num(F32)"},
      {"Door", 0x0003, none, "Num(F32)"},
      {"Door", 0x0004, none, "Str"},
      {"Door", 0x0005, none, "none"},
      {"Door", 0x2003, none, "Num(F32)"},  // bits 13 to 15 take no part
      {"Ghost", 0x0004, none, "Str"},      // base members serve any type
      // Own members. Door has no version: every member is present.
      {"Door", 0x1000, none, "Bool"},
      {"Door", 0x1001, none, "Enum(U8, \"Color\")"},
      {"Door", 0x1002, none, "Str"},
      {"Door", 0x1003, none, "none"},
      {"Door", 0xF000, none, "Bool"},
      {"Ghost", 0x1000, none, "none"},
      // Guy at the file's version 4: since_12 is not there yet.
      {"Guy", 0x1001, guy_at_4, "Num(I16)"},
      {"Guy", 0x1002, guy_at_4, "Array(Floats(3))"},
      {"Guy", 0x1005, guy_at_4, "Num(I8)"},
      {"Guy", 0x1006, guy_at_4, "none"},
      // Guy unlisted: its schema version 12 has since_12.
      {"Guy", 0x1002, none, "Raw(2)"},
      {"Guy", 0x1006, none, "Num(I8)"},
      // A version of 2^63 or more counts as the largest signed one.
      {"Guy", 0x1002, guy_at_max, "Raw(2)"},
  };
  // Guy shows the shift: at version 4 index 0x1002 is path, an array, and 0x1006 names nothing. At
  // 12 since_12 takes 0x1002, the members behind it move up one, and the I8 that was at 0x1005 is
  // found at 0x1006.
  for (const auto& c : cases) {
    EXPECT_EQ(kind_text(entity_field(schema, c.type, c.index, c.versions)), c.kind)
        << c.type << " " << std::hex << c.index;
  }
}

TEST(EntityField, TreatsAnUnversionedTypeAsVersionTwoToTheThirty) {
  EntitySchema schema;
  EntityType type;
  // The members sit on the boundaries: early starts exactly at 2^30, late one above it, and last
  // at the largest signed 64-bit number.
  type.members = {entity_member("early", bool_kind(), 1 << 30), entity_member("late", str_kind(), (1 << 30) + 1),
                  entity_member("last", raw_kind(1), std::numeric_limits<std::int64_t>::max())};
  schema.types["Lamp"] = type;
  // With no version in the schema or the file, 2^30 applies: early is just included and late just
  // left out.
  EXPECT_EQ(kind_text(entity_field(schema, "Lamp", 0x1000, {})), "Bool");
  EXPECT_EQ(kind_text(entity_field(schema, "Lamp", 0x1001, {})), "none");
  // A listed 2^63 is cut to the largest signed number, which admits even last. Taken as negative,
  // it would leave out all three.
  EXPECT_EQ(kind_text(entity_field(schema, "Lamp", 0x1001, {{"Lamp", 1ull << 63}})), "Str");
  EXPECT_EQ(kind_text(entity_field(schema, "Lamp", 0x1002, {{"Lamp", 1ull << 63}})), "Raw(1)");
  // No base type in the schema: no base members.
  EXPECT_EQ(kind_text(entity_field(schema, "Lamp", 0x0000, {})), "none");
}

TEST(TypeVersions, LetTheLaterOfTwoEntriesWin) {
  const std::vector<TypeEntry> types = {{"Guy", 1}, {"Door", 2}, {"Guy", 9}};
  const TypeVersions versions = type_versions(types);
  EXPECT_EQ(versions.size(), 2u);
  // The third entry replaces Guy's 1 with 9, and the map keeps two names.
  EXPECT_EQ(versions.at("Guy"), 9u);
}

TEST(EntityFieldTable, NamesBaseAndOwnMembersWithTheirIndexes) {
  const EntitySchema schema = sample_entity_schema();
  auto door = entity_field_table(schema, "Door", false, 0);
  ASSERT_TRUE(door) << door.error().text;
  // The whole table is compared, so an extra entry fails too: future_base must be absent at the
  // base's version 3. Both types have a mesh_name; the base's keeps the plain name, and Door's own
  // is entered with the type in front.
  const FieldTable expected = {
      {"entity_flags", {0x0000, num_kind(NumberKind::U32)}},
      {"position.x", {0x0001, num_kind(NumberKind::F32)}},
      {"position.y", {0x0002, num_kind(NumberKind::F32)}},
      {"position.z", {0x0003, num_kind(NumberKind::F32)}},
      {"mesh_name", {0x0004, str_kind()}},
      {"open", {0x1000, bool_kind()}},
      {"color", {0x1001, enum_kind(NumberKind::U8, "Color")}},
      {"Door.mesh_name", {0x1002, str_kind()}},
  };
  EXPECT_EQ(*door, expected);

  // Version 4 comes from the file here, so since_12 is absent and path takes the third own
  // position.
  auto listed = entity_field_table(schema, "Guy", true, 4);
  ASSERT_TRUE(listed) << listed.error().text;
  EXPECT_EQ(listed->count("since_12"), 0u);
  EXPECT_EQ(listed->at("path").index, 0x1002);
  // With listed false, the 4 passed along is ignored and the schema's version 12 applies, which
  // pushes path to 0x1003.
  auto unlisted = entity_field_table(schema, "Guy", false, 4);
  ASSERT_TRUE(unlisted) << unlisted.error().text;
  EXPECT_EQ(unlisted->at("since_12").index, 0x1002);
  EXPECT_EQ(unlisted->at("path").index, 0x1003);
}

TEST(EntityFieldTable, RefusesAnUnknownOrEmptyTypeName) {
  const EntitySchema schema = sample_entity_schema();
  // Ghost is refused here although entity_field resolves base members for it. The empty name must
  // not reach the base type's entry, and "door" shows that case matters.
  for (const std::string name : {"Ghost", "", "door"}) {
    auto table = entity_field_table(schema, name, false, 0);
    ASSERT_FALSE(table) << name;
    EXPECT_EQ(table.error().text, "unknown entity type " + name);
  }
}

TEST(EntityFieldTable, RefusesMoreOwnMembersThanSixteenBitIndexesHold) {
  EntitySchema schema;
  EntityType wide;
  // Own indexes start at 0x1000, so 0xF000 members (61440) fill the range exactly: the last, at
  // position 61439, gets 61439 + 4096 = 65535.
  for (int i = 0; i < 0xF000; ++i) wide.members.push_back(entity_member("m" + std::to_string(i), bool_kind()));
  schema.types["Wide"] = wide;
  auto fits = entity_field_table(schema, "Wide", false, 0);
  ASSERT_TRUE(fits) << fits.error().text;
  EXPECT_EQ(fits->at("m61439").index, 0xFFFF);

  // One more member lands at position 61440, whose index of 65536 doesn't fit 16 bits, so the
  // whole table is refused.
  schema.types["Wide"].members.push_back(entity_member("one_more", bool_kind()));
  auto too_many = entity_field_table(schema, "Wide", false, 0);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().text, "out of range integral type conversion attempted");
}

}  // namespace
}  // namespace tessaloom::game
