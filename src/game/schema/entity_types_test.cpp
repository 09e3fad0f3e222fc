/*
 * Checks the path from schema document to entity types with small JSON documents written in place.
 * Most tests build an EntitySchema through schema_with, which runs the real entity_types, and then
 * call the free functions on single descriptors or member lists. The rest call entity_types on
 * whole documents to check which structs become types, the errors, and the leaf cap.
 */
#include "game/schema/entity_types.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tessaloom::game {
namespace {

// Malformed JSON throws here, so a typo in a test document fails its test at once.
Json parse(const char* text) { return Json::parse(text); }

// A document with an Entity of one float and the given extra structs/enums.
GameSchema document(const char* structs, const char* enums = "{}") {
  // entity_types reads only "enums" and "structs"; the other two keys just fill out the document.
  Json d = Json::object();
  d["enums"] = parse(enums);
  d["exe_sha256"] = "x";
  d["format"] = 1;
  d["structs"] = parse(structs);
  return d;
}

// The structs must include an Entity, or entity_types fails and the test goes on with an empty
// schema.
EntitySchema schema_with(const char* structs, const char* enums = "{}") {
  auto s = entity_types(document(structs, enums));
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can't be used in a function that
  // returns a value.
  EXPECT_TRUE(s) << (s ? "" : s.error().text);
  return s ? *s : EntitySchema{};
}

// Vec is all floats, Mixed has one integer among them, and Loop contains itself both by value and
// as an array element. Loop's list starts at 8, right where self ends, so the overlap rule doesn't
// drop it.
constexpr const char* kShapes = R"({
  "Entity": {"name": "Entity", "size": 4, "version": null, "members": [
     {"name": "f", "off": 0, "flags": 0, "notes": [], "type": {"k": "float", "size": 4}}]},
  "Vec": {"name": "Vec", "size": 12, "members": [
     {"name": "x", "off": 0, "type": {"k": "float", "size": 4}},
     {"name": "y", "off": 4, "type": {"k": "float", "size": 4}},
     {"name": "z", "off": 8, "type": {"k": "float", "size": 4}}]},
  "Mixed": {"name": "Mixed", "size": 8, "members": [
     {"name": "x", "off": 0, "type": {"k": "float", "size": 4}},
     {"name": "n", "off": 4, "type": {"k": "int", "size": 4}}]},
  "Loop": {"name": "Loop", "size": 8, "members": [
     {"name": "self", "off": 0, "type": {"k": "struct", "name": "Loop", "size": 8}},
     {"name": "list", "off": 8, "type": {"k": "array", "kind": 1, "size": 24,
                                         "of": {"k": "struct", "name": "Loop", "size": 8}}}]}
})";

TEST(ValueKind, FollowsTheDescriptorsKindAndSize) {
  // Odd's "u24" is no number kind, so it never enters the enum table and its case below falls back
  // to the size, just as Missing does.
  const EntitySchema s = schema_with(kShapes, R"({"Small": {"int": "u16"}, "Odd": {"int": "u24"}})");
  // Cases with an unreadable size, such as the text "8" or a number past 63 bits, expect Raw(0);
  // the others that match no kind expect raw bytes of the stated size.
  const std::vector<std::pair<const char*, ValueKind>> cases = {
      {R"({"k": "int", "size": 1})", num_kind(NumberKind::U8)},
      {R"({"k": "int", "size": 8, "signed": true})", num_kind(NumberKind::I64)},
      {R"({"k": "int", "size": 2, "signed": 1})", num_kind(NumberKind::U16)},
      {R"({"k": "int", "size": 3})", raw_kind(3)},
      // size * 8 would wrap to 8 in 64 bits; exactly it is no kind.
      {R"({"k": "int", "size": 2305843009213693953})", raw_kind(2305843009213693953u)},
      {R"({"k": "int", "size": -4})", raw_kind(0)},
      {R"({"k": "float", "size": 4})", num_kind(NumberKind::F32)},
      {R"({"k": "float", "size": 8})", num_kind(NumberKind::F64)},
      {R"({"k": "float", "size": 2})", raw_kind(2)},
      {R"({"k": "bool", "size": 1})", bool_kind()},
      {R"({"k": "bool", "size": 4})", raw_kind(4)},
      {R"({"k": "string", "size": 16})", str_kind()},
      {R"({"k": "ptr", "size": 8, "to": null})", str_kind()},
      {R"({"k": "enum", "name": "Small", "size": 2})", enum_kind(NumberKind::U16, "Small")},
      {R"({"k": "enum", "name": "Missing", "size": 4})", num_kind(NumberKind::U32)},
      {R"({"k": "enum", "name": "Odd", "size": 1})", num_kind(NumberKind::U8)},
      {R"({"k": "array", "kind": 1, "size": 24, "of": {"k": "int", "size": 1}})",
       array_kind(num_kind(NumberKind::U8))},
      {R"({"k": "array", "kind": 2, "size": 24, "of": {"k": "struct", "name": "Vec", "size": 12}})",
       array_kind(floats_kind(3))},
      {R"({"k": "array", "kind": 2, "size": 24, "of": {"k": "struct", "name": "Mixed", "size": 8}})",
       array_kind(raw_kind(8))},
      {R"({"k": "array", "kind": 1, "size": 24})", array_kind(raw_kind(0))},
      {R"({"k": "array", "kind": 0, "size": 24})", raw_kind(24)},
      {R"({"k": "array", "kind": 3, "size": 24})", raw_kind(24)},
      {R"({"k": "array", "kind": "1", "size": 24})", raw_kind(24)},
      {R"({"k": "struct", "name": "Vec", "size": 12})", raw_kind(12)},
      {R"({"k": "proc", "size": 8})", raw_kind(8)},
      {R"({"k": "unknown", "size": "8"})", raw_kind(0)},
      {R"({"size": 5})", raw_kind(5)},
      {R"({"k": "int", "size": 18446744073709551615})", raw_kind(0)},
  };
  for (const auto& [descriptor, kind] : cases) {
    // Compared as text so that a mismatch prints both kinds in readable form.
    EXPECT_EQ(value_kind_text(value_kind(s, parse(descriptor))), value_kind_text(kind)) << descriptor;
  }
}

TEST(ElementKind, FlattensStructElementsAndStopsAtCycles) {
  const EntitySchema s = schema_with(kShapes);
  EXPECT_EQ(element_kind(s, parse(R"({"k": "struct", "name": "Vec", "size": 12})")), floats_kind(3));
  // Gone isn't among the structs, so only its stated size is known.
  EXPECT_EQ(element_kind(s, parse(R"({"k": "struct", "name": "Gone", "size": 12})")), raw_kind(12));
  EXPECT_EQ(element_kind(s, parse(R"({"k": "int", "size": 4})")), num_kind(NumberKind::U32));
  // Loop holds itself by value and through an array: it ends, as raw bytes.
  const auto loop = flatten_member(s, parse(R"({"k": "struct", "name": "Loop", "size": 8})"),
                                   {"loop"}, -1);
  // Two leaves, because the outer Loop is entered once. While it is on the path, self becomes
  // Raw(8), and the array's element is refused in the same way and gives Array(Raw(8)).
  ASSERT_EQ(loop.size(), 2u);
  EXPECT_EQ(loop[0].name, "loop.self");
  EXPECT_EQ(loop[0].kind, raw_kind(8));
  EXPECT_EQ(loop[1].name, "loop.list");
  EXPECT_EQ(loop[1].kind, array_kind(raw_kind(8)));
}

// One member list runs through every drop rule. Several dropped members share offset 16 with b,
// which must survive, so the test also shows that dropped members don't move the running end.
TEST(FlattenMembers, AppliesEachDropRuleAndKeepsTheRest) {
  const EntitySchema s = schema_with(R"({
    "Entity": {"members": []},
    "Color": {"members": [
      {"name": "r", "off": 0, "type": {"k": "float", "size": 4}},
      {"name": "g", "off": 4, "type": {"k": "float", "size": 4}},
      {"name": "b", "off": 8, "type": {"k": "float", "size": 4}},
      {"name": "a", "off": 12, "type": {"k": "float", "size": 4}}]},
    "Allocator": {"members": []}
  })");
  // The running end goes 16 after a, 20 after b, 36 after alloc, 52 after tint, 68 after
  // undoable_data and 84 after pos. That drops overlaps at 12, after_alloc at 30 and negative at
  // -1. After huge it is 2^64 - 2, so past_huge overlaps as well; a sum wrapped to 64 bits would
  // be -2 and let it through.
  const Json members = parse(R"([
    {"name": "left_out", "off": 0, "type": {"k": "int", "size": 4}},
    {"name": "a", "off": 8, "type": {"k": "int", "size": 8}},
    {"name": "overlaps", "off": 12, "type": {"k": "int", "size": 4}},
    {"name": "static", "off": 16, "flags": 1, "type": {"k": "int", "size": 4}},
    {"name": "empty", "off": 16, "type": {"k": "int", "size": 0}},
    {"name": "untyped", "off": 16, "type": null},
    {"name": "no_type", "off": 16},
    {"name": "b", "off": 16, "type": {"k": "int", "size": 4}},
    {"name": "alloc", "off": 20, "type": {"k": "struct", "name": "Allocator", "size": 16}},
    {"name": "after_alloc", "off": 30, "type": {"k": "int", "size": 1}},
    {"name": "tint", "off": 36, "flags": 16, "type": {"k": "struct", "name": "Color", "size": 16}},
    {"name": "undoable_data", "off": 52, "type": {"k": "struct", "name": "Color", "size": 16}},
    {"name": "pos", "off": 68, "type": {"k": "struct", "name": "Color", "size": 16}},
    {"name": "negative", "off": -1, "type": {"k": "int", "size": 1}},
    {"name": "huge", "off": 9223372036854775807, "type": {"k": "int", "size": 9223372036854775807}},
    {"name": "past_huge", "off": 9223372036854775807, "type": {"k": "int", "size": 1}}
  ])");
  // Index 0 leaves out the first member, as entity_types does with the base.
  const auto leaves = flatten_members(s, members, {"p"}, 0, -1);
  std::vector<std::string> names;
  for (const auto& m : leaves) names.push_back(m.name);
  // Names aren't made unique: tint (flag 16) and undoable_data both put their colour fields
  // straight under p, so "p.a" and "p.b" each appear three times, while pos keeps its own name.
  EXPECT_EQ(names, (std::vector<std::string>{"p.a", "p.b", "p.r", "p.g", "p.b", "p.a", "p.r", "p.g",
                                             "p.b", "p.a", "p.pos.r", "p.pos.g", "p.pos.b",
                                             "p.pos.a", "p.huge"}));
}

// A number in a member's notes overrides the version handed in. Notes without a usable number,
// including one too large for 64 signed bits, leave the inherited version in place.
TEST(FlattenMembers, TakesFirstVersionsFromNotesAndInheritsThem) {
  const EntitySchema s = schema_with(R"({
    "Entity": {"members": []},
    "Inner": {"members": [
      {"name": "own", "off": 0, "notes": ["since 9"], "type": {"k": "int", "size": 1}},
      {"name": "inherits", "off": 1, "type": {"k": "int", "size": 1}}]}
  })");
  // The version passed in is 5, so an expected 5 means the notes gave nothing. In the last case
  // the bare 3 isn't a string and is skipped, leaving "v 4".
  const std::vector<std::pair<const char*, std::int64_t>> cases = {
      {R"(["added in 12", "see 7"])", 12},
      {R"(["r2.5"])", 2},
      {R"([])", 5},
      {R"(["no digits here"])", 5},
      {R"(["1234567890123456789012345"])", 5},
      {R"(["9223372036854775807"])", 9223372036854775807},
      {R"(["v", 3, "4"])", 4},
  };
  for (const auto& [notes, version] : cases) {
    Json members = Json::array();
    // Built in code, these numbers are stored as signed, while parsed non-negative ones are
    // unsigned, so the readers' other branch is used here.
    members.push_back({{"name", "m"}, {"off", 0}, {"notes", parse(notes)},
                       {"type", {{"k", "int"}, {"size", 1}}}});
    const auto leaves = flatten_members(s, members, {}, std::nullopt, 5);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].first_version, version) << notes;
  }
  const auto nested = flatten_members(
      s, parse(R"([{"name": "in", "off": 0, "notes": ["added in 3"],
                    "type": {"k": "struct", "name": "Inner", "size": 2}}])"),
      {}, std::nullopt, -1);
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_EQ(nested[0].name, "in.own");
  // The member's own note, 9, beats the 3 of the struct member around it; its sibling has no notes
  // and takes the 3.
  EXPECT_EQ(nested[0].first_version, 9);
  EXPECT_EQ(nested[1].first_version, 3);
}

// A type needs an Entity member at integer offset 0 and a name not taken yet. The documents below
// miss one of these in turn, so the expected list is short.
TEST(EntityTypes, FindsTypesDerivedDirectlyFromEntity) {
  const EntitySchema s = schema_with(R"({
    "Entity": {"name": "Entity", "version": 4, "members": [
      {"name": "id", "off": 0, "type": {"k": "int", "size": 4}}]},
    "Door": {"name": "Door", "version": 2, "members": [
      {"name": "base", "off": 0, "type": {"k": "struct", "name": "Entity", "size": 4}},
      {"name": "open", "off": 4, "type": {"k": "bool", "size": 1}}]},
    "Door__2": {"name": "Door", "members": [
      {"name": "base", "off": 0, "type": {"k": "struct", "name": "Entity", "size": 4}}]},
    "Big_Door": {"name": "Big_Door", "members": [
      {"name": "base", "off": 0, "type": {"k": "struct", "name": "Door", "size": 5}}]},
    "Later": {"name": "Later", "members": [
      {"name": "x", "off": 0, "type": {"k": "int", "size": 1}},
      {"name": "base", "off": 0.0, "type": {"k": "struct", "name": "Entity", "size": 4}},
      {"name": "base2", "off": 0, "type": {"k": "struct", "name": "Entity", "size": 4}}]},
    "Plain": {"name": "Plain", "members": []},
    "Nameless": {"members": [
      {"name": "base", "off": 0, "type": {"k": "struct", "name": "Entity", "size": 4}}]}
  })");
  std::vector<std::string> names;
  for (const auto& [name, type] : s.types) names.push_back(name);
  // Door__2 repeats Door's name, Big_Door holds Door rather than Entity, Plain has no members, and
  // Nameless collides with the base type's empty name.
  EXPECT_EQ(names, (std::vector<std::string>{"", "Door", "Later"}));
  EXPECT_EQ(s.types.at("").version, 4u);
  ASSERT_EQ(s.types.at("").members.size(), 1u);
  EXPECT_EQ(s.types.at("").members[0].name, "id");
  // Door's key sorts before Door__2, so its layout is the entity type.
  EXPECT_EQ(s.types.at("Door").version, 2u);
  // Entity's id isn't repeated here; it is listed only under the empty name.
  ASSERT_EQ(s.types.at("Door").members.size(), 1u);
  EXPECT_EQ(s.types.at("Door").members[0].name, "open");
  EXPECT_FALSE(s.types.at("Later").version);
  // The member at 0.0 isn't an integer zero, so it isn't the base. Flattening reads its offset as
  // 0, which lies before the end of x at 1, and drops it as an overlap.
  ASSERT_EQ(s.types.at("Later").members.size(), 1u);  // x; base2 is the one left out
  EXPECT_EQ(s.types.at("Later").members[0].name, "x");
}

TEST(EntityTypes, RefusesDocumentsWithoutStructsOrEntity) {
  // Structs that are absent, an array or a string all give the same error.
  for (const char* doc : {R"({"format": 1})", R"({"structs": []})", R"({"structs": "x"})"}) {
    const auto r = entity_types(parse(doc));
    ASSERT_FALSE(r) << doc;
    EXPECT_EQ(r.error().text, "the schema has no structs");
  }
  // An empty object passes the check for structs and fails only at the search for Entity.
  const auto r = entity_types(parse(R"({"structs": {}})"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "the game's Entity type wasn't found");
  // No "enums" at all: enum members are plain unsigned numbers.
  const auto no_enums = entity_types(parse(R"({"structs": {"Entity": {"members": [
      {"name": "e", "off": 0, "type": {"k": "enum", "name": "E", "size": 2}}]}}})"));
  // Stops the test before the dereference below if the document was refused.
  ASSERT_TRUE(no_enums);
  EXPECT_EQ(no_enums->types.at("").members[0].kind, num_kind(NumberKind::U16));
}

// 16^5 is 1,048,576 leaves, while the cap is 65,536, or 16^4, so the walk must stop a sixteenth of
// the way through.
TEST(EntityTypes, CapsLeavesOfStructsThatMultiply) {
  // Each level holds its inner struct 16 times: 16^5 leaves unless capped.
  Json structs = Json::object();
  structs["Entity"] = {{"members", Json::array()}};
  for (int level = 0; level < 5; ++level) {
    Json members = Json::array();
    for (int i = 0; i < 16; ++i) {
      // L0 holds plain one-byte integers and each later level holds the one before it. Every
      // member states size 1 at offsets 0 to 15, so none overlap, although the nested structs
      // really hold far more; only the stated size is compared.
      Json type = level == 0 ? Json{{"k", "int"}, {"size", 1}}
                             : Json{{"k", "struct"}, {"name", fmt::format("L{}", level - 1)},
                                    {"size", 1}};
      members.push_back({{"name", fmt::format("m{}", i)}, {"off", i}, {"type", type}});
    }
    structs[fmt::format("L{}", level)] = {{"name", fmt::format("L{}", level)}, {"members", members}};
  }
  // Entity starts with no members and gets L4 here, so the expansion happens while the base type
  // is flattened.
  structs["Entity"]["members"].push_back(
      {{"name", "deep"}, {"off", 0}, {"type", {{"k", "struct"}, {"name", "L4"}, {"size", 1}}}});
  Json doc = {{"structs", structs}};
  const auto s = entity_types(doc);
  ASSERT_TRUE(s);
  // Exactly the cap: the leaf count is checked before each push, and reaching it still leaves a
  // valid result rather than an error.
  EXPECT_EQ(s->types.at("").members.size(), kMaxFlattenedLeaves);
}

}  // namespace
}  // namespace tessaloom::game
