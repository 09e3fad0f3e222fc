// The whole document read from the sample executable, byte for byte: any
// change to the scan, the naming, the descriptors or the key order shows here.
#include <gtest/gtest.h>

#include "game/schema/game_schema.h"
#include "game/schema/schema_json.h"
#include "testing/game_exe_sample.h"

namespace tessaloom::game {
namespace {

// The adjacent raw literals join into one string without line breaks or spaces, as the compact
// output has none. Quotes need no escapes because each piece ends at its json delimiter. Keys
// stand in ascending byte order at every level, which puts capitals before small letters: Wall_Set
// comes before anon_3D_Box, and inside a pointer type "tag" comes before "to". An entry added to
// the sample has to be placed here by that order, with the commas between entries kept at the ends
// of the pieces.
constexpr const char* kGolden =
    R"json({"enums":{)json"
    R"json("Door_Flags":{"flags":true,"int":"u8","name":"Door_Flags","values":[["OPEN",1],["LOCKED",2]]},)json"
    R"json("Entity_Flags":{"flags":true,"int":"u32","name":"Entity_Flags","values":[["NONE",0],["HIDDEN",1],["ALL",4294967295]]},)json"
    R"json("Facing":{"flags":false,"int":"u8","name":"Facing","values":[["NORTH",0],["EAST",1],["SOUTH",2],["WEST",3]]})json"
    R"json(},"exe_sha256":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","format":1,"structs":{)json"
    R"json("Allocator":{"members":[{"flags":0,"name":"proc","notes":[],"off":0,"type":{"k":"proc","size":8,"tag":5}},)json"
    R"json({"flags":0,"name":"data","notes":[],"off":8,"type":{"k":"ptr","size":8,"tag":4,"to":null}}],"name":"Allocator","size":16,"version":null},)json"
    R"json("Color":{"members":[{"flags":0,"name":"r","notes":[],"off":0,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"g","notes":[],"off":4,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"b","notes":[],"off":8,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"a","notes":[],"off":12,"type":{"k":"float","size":4,"tag":1}}],"name":"Color","size":16,"version":null},)json"
    R"json("Crate":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"box","notes":[],"off":64,"type":{"k":"struct","name":"anon_3D_Box","size":4,"tag":7}},)json"
    R"json({"flags":0,"name":"lid","notes":[],"off":68,"type":{"k":"unknown","size":4,"tag":9}}],"name":"Crate","size":72,"version":null},)json"
    R"json("Entity":{"members":[{"flags":0,"name":"position","notes":[],"off":0,"type":{"k":"struct","name":"Vector3","size":12,"tag":7}},)json"
    R"json({"flags":0,"name":"entity_flags","notes":[],"off":12,"type":{"int":"u32","k":"enum","name":"Entity_Flags","size":4,"tag":11}},)json"
    R"json({"flags":0,"name":"id","notes":["stable across saves"],"off":16,"type":{"k":"int","signed":false,"size":4,"tag":0}},)json"
    R"json({"flags":0,"name":"parent","notes":[],"off":24,"type":{"k":"ptr","size":8,"tag":4,"to":{"k":"struct","name":"Entity","size":64,"tag":7}}},)json"
    R"json({"flags":0,"name":"mesh_name","notes":[],"off":32,"type":{"k":"string","size":16,"tag":3}},)json"
    R"json({"flags":0,"name":"scale","notes":["added in 3"],"off":48,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":1,"name":"VERSION","notes":[],"off":0,"type":null}],"name":"Entity","size":64,"version":4},)json"
    R"json("Guy":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"facing","notes":[],"off":64,"type":{"int":"u8","k":"enum","name":"Facing","size":1,"tag":11}},)json"
    R"json({"flags":0,"name":"alive","notes":[],"off":65,"type":{"k":"bool","size":1,"tag":2}},)json"
    R"json({"flags":0,"name":"mood","notes":[],"off":68,"type":{"k":"int","signed":true,"size":4,"tag":0}}],"name":"Guy","size":72,"version":null},)json"
    R"json("Level_Entry":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"level_name","notes":[],"off":64,"type":{"k":"string","size":16,"tag":3}},)json"
    R"json({"flags":0,"name":"counter","notes":[],"off":80,"type":{"k":"int","signed":false,"size":8,"tag":0}}],"name":"Level_Entry","size":88,"version":null},)json"
    R"json("Ocean_Map":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"depth","notes":[],"off":64,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"waves","notes":[],"off":68,"type":{"k":"int","signed":false,"size":4,"tag":0}},)json"
    R"json({"flags":1,"name":"VERSION","notes":[],"off":0,"type":null}],"name":"Ocean_Map","size":80,"version":6},)json"
    R"json("Ocean_Map__2":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"depth","notes":[],"off":64,"type":{"k":"float","size":4,"tag":1}}],"name":"Ocean_Map","size":72,"version":null},)json"
    R"json("Settings":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"sun_hour","notes":[],"off":64,"type":{"k":"float","size":8,"tag":1}},)json"
    R"json({"flags":16,"name":"fog_color","notes":[],"off":72,"type":{"k":"struct","name":"Color","size":16,"tag":7}},)json"
    R"json({"flags":0,"name":"allocator","notes":[],"off":88,"type":{"k":"struct","name":"Allocator","size":16,"tag":7}},)json"
    R"json({"flags":0,"name":"grid","notes":["r2.5"],"off":104,"type":{"count":0,"k":"array","kind":1,"of":{"k":"int","signed":false,"size":1,"tag":0},"size":24,"tag":8}},)json"
    R"json({"flags":1,"name":"VERSION","notes":[],"off":0,"type":null}],"name":"Settings","size":120,"version":2},)json"
    R"json("Vector3":{"members":[{"flags":0,"name":"x","notes":[],"off":0,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"y","notes":[],"off":4,"type":{"k":"float","size":4,"tag":1}},)json"
    R"json({"flags":0,"name":"z","notes":[],"off":8,"type":{"k":"float","size":4,"tag":1}}],"name":"Vector3","size":12,"version":null},)json"
    R"json("Wall_Set":{"members":[{"flags":0,"name":"base","notes":[],"off":0,"type":{"k":"struct","name":"Entity","size":64,"tag":7}},)json"
    R"json({"flags":0,"name":"corners","notes":[],"off":64,"type":{"count":0,"k":"array","kind":2,"of":{"k":"struct","name":"Vector3","size":12,"tag":7},"size":24,"tag":8}},)json"
    R"json({"flags":0,"name":"height","notes":["added in 12","see 7"],"off":88,"type":{"k":"int","signed":true,"size":2,"tag":0}}],"name":"Wall_Set","size":96,"version":null},)json"
    R"json("anon_3D_Box":{"members":[{"flags":0,"name":"w","notes":[],"off":0,"type":{"k":"float","size":4,"tag":1}}],"name":"3D-Box","size":4,"version":null})json"
    R"json(}})json";

// The sample holds several cases at once. Of two structs called Ocean_Map, the one with version 6
// keeps the plain key and the one without a version becomes Ocean_Map__2, while both keep their
// own "name". The struct 3D-Box is keyed anon_3D_Box, and Crate's member refers to it by that key.
// Entity has a pointer to Entity, which ends at the name instead of expanding again. Tag 9 comes
// out as unknown with its size, and the VERSION members have a null type but still set the
// struct's version.
TEST(GameSchemaGolden, SampleExecutableGivesTheKnownDocument) {
  // Held in a local so that the bytes outlive the call below, which only takes a view of them.
  const auto exe = testing::sample_game_exe();
  // The hash is not computed from the sample. The reader copies this text into "exe_sha256" as it
  // stands, so any fixed text would do, provided the expected document holds the same one.
  const auto schema = read_game_schema(
      exe, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
  // Stops the test here on failure, because the comparisons below dereference the result; the
  // reader's error text is printed to show which stage gave up.
  ASSERT_TRUE(schema) << schema.error().text;
  // The same expected text is compared twice, by two routes. This one goes through
  // compact_sorted_text, the other through the document's own dump, which writes the keys in the
  // order the document holds them. If only the second fails, the content is right and a key was
  // added out of order, for example in emit_enum, emit_struct or read_schema, where the order of
  // the assignments is the order of the output.
  EXPECT_EQ(compact_sorted_text(*schema), kGolden);
  // The document is built with its keys already in order.
  EXPECT_EQ(schema->dump(), kGolden);
}

}  // namespace
}  // namespace tessaloom::game
